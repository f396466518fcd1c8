/*
 * Renders widgets to PNG files, counts the failures and gathers a JSON record of what was taken.
 * Take does the work for a widget at hand; TakeModal reaches a dialog that blocks its caller by
 * letting a timer run inside the dialog's own event loop, and passes it to Take. Failures go
 * through Fail, whose count the program's exit status is drawn from.
 */
#include "gui/gallery/studio.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "gui/gallery/picture.h"
#include "gui/gallery/widget_texts.h"

namespace gallery {

Studio::Studio(QString out_dir, bool record_texts)
    : outDir_(std::move(out_dir)), recordTexts_(record_texts) {
  // Both keys are made up front, so the record has the same shape when no picture succeeds or
  // texts are off.
  texts_["pictures"] = nlohmann::json::array();
  texts_["texts"] = nlohmann::json::object();
}

void Studio::Fail(const std::string& name, const std::string& why) {
  std::fprintf(stderr, "veldra-gallery: %s.png: %s\n", name.c_str(), why.c_str());
  ++failures_;
}

bool Studio::Take(const std::string& name, QWidget& widget, int width, int height) {
  const QImage image = Render(widget, width, height);
  if (IsOneColour(image)) {
    Fail(name, "the picture shows nothing (one colour)");
    return false;
  }
  const QString path = QDir(outDir_).filePath(QString::fromStdString(name) + ".png");
  if (!SavePng(image, path)) {
    Fail(name, "cannot write " + path.toStdString());
    return false;
  }
  // Reached only after the file is saved, so a failed picture is in neither list.
  texts_["pictures"].push_back(name);
  if (recordTexts_) texts_["texts"][name] = WidgetTexts(widget);
  return true;
}

bool Studio::TakeModal(const std::string& name, const std::function<void()>& open, int width,
                       int height) {
  constexpr int kTickMs = 10;
  bool taken = false, seen = false;
  int ticks = 0;
  // A dialog that runs its own event loop without being modal is found as
  // the dialog window that was not there before.
  const QWidgetList before = QApplication::topLevelWidgets();
  // Compares with the windows listed before open ran, so a dialog that was already there is not
  // mistaken for the new one.
  const auto new_dialog = [&before]() -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && qobject_cast<QDialog*>(w) != nullptr && !before.contains(w)) return w;
    return nullptr;
  };
  QTimer watch;
  watch.setInterval(kTickMs);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) modal = new_dialog();
    if (modal == nullptr) {
      // Only ticks that find nothing count: at 10 ms each, the 1000th reaches the bound of 10000
      // and ends the search.
      if (++ticks * kTickMs >= kModalBoundMs) watch.stop();
      return;
    }
    // Must come before Take, which runs pending events while rendering: a tick in there would find
    // the same dialog and take it again.
    watch.stop();
    seen = true;
    taken = Take(name, *modal, width, height);
    // As the window's close box does: a dialog's own close handling ends
    // its event loop (QDialog::exec's included).
    modal->close();
  });
  watch.start();
  // Blocks while the dialog is open; the timer above fires from the dialog's event loop during
  // this call.
  open();
  watch.stop();
  // Tests seen, not taken: when a dialog appeared but its picture failed, Take has already counted
  // that failure.
  if (!seen) Fail(name, "no modal dialog opened within " + std::to_string(kModalBoundMs) + " ms");
  return taken;
}

}  // namespace gallery
