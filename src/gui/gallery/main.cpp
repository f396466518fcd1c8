// veldra-gallery: renders every page and dialog of the window to PNG files,
// with the demo project loaded, for the README and for looking at the
// window without running it.
//
//   veldra-gallery [--texts FILE.json] OUTDIR
//
// OUTDIR is made when missing. With --texts, FILE.json receives what every
// picture shows as data (widget_texts.h). Runs without a display: the
// offscreen platform is used unless QT_QPA_PLATFORM says otherwise. Exit
// status 0 when every picture of this build was written, 1 when one was
// not, 2 for a wrong command line or a failed set-up.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui/gallery/pictures.h"
#include "gui/gallery/scene.h"
#include "gui/gallery/studio.h"

namespace {

// The longest one picture may take (the runs of the demo project included).
constexpr int kPictureBoundMs = 300000;

QtMessageHandler standard_handler = nullptr;

// The offscreen platform says for every window that it cannot pass size
// hints to a window manager (it has none); the rest is passed on.
void DropOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains("does not support propagateSizeHints")) return;
  if (standard_handler != nullptr) {
    standard_handler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
}

int Usage() {
  std::fputs("usage: veldra-gallery [--texts FILE.json] OUTDIR\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string texts_file, out_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--texts" && i + 1 < argc) {
      texts_file = argv[++i];
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "veldra-gallery: unknown option %s\n", a.c_str());
      return Usage();
    } else if (out_dir.empty()) {
      out_dir = a;
    } else {
      return Usage();
    }
  }
  if (out_dir.empty()) return Usage();
  if (!QDir().mkpath(QString::fromStdString(out_dir))) {
    std::fprintf(stderr, "veldra-gallery: cannot make the folder %s\n", out_dir.c_str());
    return 2;
  }

  // Before the application object: the scene's folder is the program's home
  // (settings, log, Qt's runtime folder), and the platform is chosen when
  // the application object is made.
  gallery::Scene scene;
  std::string error;
  if (!scene.Make(error)) {
    std::fprintf(stderr, "veldra-gallery: %s\n", error.c_str());
    return 2;
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  standard_handler = qInstallMessageHandler(DropOffscreenNoise);
  QApplication app(argc, argv);

  gallery::Studio studio(QString::fromStdString(out_dir), !texts_file.empty());
  // A picture whose widget waits for something that never comes (a dialog
  // nobody answers) must not hang the tool: the watchdog fires inside any
  // event loop and ends the program.
  const char* current = "";
  QTimer watchdog;
  watchdog.setSingleShot(true);
  watchdog.setInterval(kPictureBoundMs);
  QObject::connect(&watchdog, &QTimer::timeout, [&current, &scene] {
    std::fprintf(stderr, "veldra-gallery: %s.png: not done within %d s; giving up\n", current,
                 kPictureBoundMs / 1000);
    std::fflush(stderr);
    std::error_code ignored;
    std::filesystem::remove_all(scene.demo.Path(), ignored);
    std::_Exit(1);
  });
  for (const gallery::PictureMaker& picture : gallery::Pictures()) {
    if (picture.make == nullptr) {
      std::fprintf(stderr, "veldra-gallery: %s.png skipped: %s is not built yet\n", picture.name,
                   picture.widget);
      continue;
    }
    current = picture.name;
    watchdog.start();
    picture.make(scene, studio);
    watchdog.stop();
  }

  if (!texts_file.empty()) {
    std::ofstream out(texts_file, std::ios::binary);
    out << studio.Texts().dump(2) << '\n';
    out.close();
    if (!out) {
      std::fprintf(stderr, "veldra-gallery: cannot write %s\n", texts_file.c_str());
      return 1;
    }
  }
  return studio.Failures() == 0 ? 0 : 1;
}
