#pragma once
// QtWindowHost: the WindowHost of the program's executable. The
// QApplication is made only when the window is really shown (Run): a
// console run, --help, --version and --check never touch a display. Before
// that, the start-up's messages are held by the services and shown once the
// application exists, or written to standard error when no window follows.
//
// Without a display (app/display_check.h) Run writes the reason to standard
// error and returns 2 instead of letting the toolkit end the process; the
// toolkit's own fatal message about a display it cannot open ends the
// process the same way (status 2, the message on standard error).

#include <memory>
#include <string>

#include "app/application.h"
#include "gui/qt_ui_services.h"

class QApplication;

class QtWindowHost : public WindowHost {
 public:
  // `program` is the program's name for the toolkit (argv[0]).
  explicit QtWindowHost(std::string program);
  ~QtWindowHost() override;

  UiServices& Ui() override { return ui_; }
  int Run(AppModel& model, const CommandLine& cmd) override;
  void EndWithoutWindow() override;

 private:
  std::string program_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  QtUiServices ui_;
  std::unique_ptr<QApplication> app_;
};
