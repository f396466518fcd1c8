#include "gui/qt_window_host.h"

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_model.h"
#include "app/application.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "common/console_ui.h"
#include "gui/main_window.h"

namespace {

QtMessageHandler previousHandler = nullptr;

// While the application is being made: the toolkit ends the process with a
// fatal message when it cannot reach the display (an X server that went
// away, a platform plugin that cannot start). End it ourselves, the same
// way as without a display, instead of an abort.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  if (type == QtFatalMsg) {
    // The toolkit's own lines about the display have gone out as warnings.
    (void)msg;
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "veldra: cannot open a window: the display could not be opened (DISPLAY=%s); "
                 "use -c for a console run\n",
                 display != nullptr ? display : "");
    std::fflush(stderr);
    _exit(2);
  }
  if (previousHandler != nullptr) previousHandler(type, context, msg);
}

}  // namespace

QtWindowHost::QtWindowHost(std::string program) : program_(std::move(program)) {
  if (program_.empty()) program_ = "veldra";
  argv_[0] = program_.data();
}

QtWindowHost::~QtWindowHost() {
  ConsoleUi console;
  ui_.WriteHeldMessagesTo(console);
}

void QtWindowHost::EndWithoutWindow() {
  ConsoleUi console;
  ui_.WriteHeldMessagesTo(console);
}

int QtWindowHost::Run(AppModel& model, const CommandLine& cmd) {
  const std::string reason = NoDisplayReason();
  if (!reason.empty()) {
    EndWithoutWindow();
    std::fprintf(stderr, "veldra: %s\n", reason.c_str());
    return 2;
  }
  if (QApplication::instance() == nullptr) {
    previousHandler = qInstallMessageHandler(StartupMessageHandler);
    app_ = std::make_unique<QApplication>(argc_, argv_);
    qInstallMessageHandler(previousHandler);
    QApplication::setApplicationName("veldra");
  }
  // The program ends when the main window closes, not when the last of the
  // start-up's message boxes does.
  QApplication::setQuitOnLastWindowClosed(false);
  ui_.ShowHeldMessages();

  MainWindowOptions options;
  options.switches.project = cmd.startProject;
  options.switches.clearing = cmd.clearing != 0;
  options.switches.verification = cmd.verification != 0;
  options.quitAfterRun = cmd.quit != 0;
  options.programPath = program_;
  int status = 0;
  {
    MainWindow window(model, ui_, options);
    QObject::connect(&window, &MainWindow::closed, app_.get(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    status = QApplication::exec();
  }
  return status;
}
