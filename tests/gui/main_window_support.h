#pragma once
// What the main window's tests share: a window over a fresh settings file,
// a demo project on a small demo database, a bounded wait, and an answerer
// for the message boxes a command opens.

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/app_model.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "gui/main_window.h"
#include "gui/qt_ui_services.h"
#include "support/temp_dir.h"

// Processes events until `done` answers true or `bound_ms` have passed;
// returns what `done` last answered. Only a bound: no test asserts on time.
bool WaitFor(const std::function<bool()>& done, int bound_ms = 120000);

// Makes `window` the active window, as the desktop does when a modal box
// over it closes (the offscreen platform leaves no window active then), so
// that its keys reach it.
void Activate(QWidget* window);

// While it lives, every message box, input dialog or file dialog that comes
// up modally is recorded (caption and text) and answered: a message box
// with `button` (or its only button; closed without one when it has
// neither), a file dialog with `fileToChoose` when that is set, any other
// dialog is closed as by its close box.
class ModalAnswerer : public QObject {
 public:
  explicit ModalAnswerer(QMessageBox::StandardButton button = QMessageBox::Ok);
  void SetButton(QMessageBox::StandardButton button) { button_ = button; }
  // "caption: text" of each one answered, in order ("caption: (dialog)"
  // for a dialog that is not a message box).
  QStringList seen;
  // The icon of each message box answered.
  QList<QMessageBox::Icon> icons;
  // The path a file dialog is given before it is accepted ("" = cancel).
  QString fileToChoose;
  // What each file dialog answered showed when it came up: its title,
  // name filters, default extension, folder and the name in its name box.
  struct FileDialogSeen {
    QString title;
    QStringList filters;
    QString suffix;
    QString folder;
    QString name;
  };
  QList<FileDialogSeen> fileDialogs;

 private:
  void Poll();
  QMessageBox::StandardButton button_;
  QTimer timer_;
};

// Writes the small demo database to DIR/out/demo.db and copies the demo
// project `name` ("verify-demo.vdp", "clean-demo.vdp") into DIR; returns
// the project's path.
std::string MakeDemoProject(const TempDir& dir, const std::string& name);

// A main window over settings of its own (DIR/config.ini). The settings
// that would open the connection dialog at start-up are off unless a test
// sets them.
class WindowFixture {
 public:
  WindowFixture();
  ~WindowFixture();

  // Makes the window with `options` and waits for its start-up sequence.
  // Returns false when the start-up did not end.
  bool Make(const MainWindowOptions& options = MainWindowOptions());
  // Destroys the window (its bookkeeping saves the settings).
  void Destroy();
  // Reads the settings again from the file, as a new start of the program.
  void ReloadSettings();

  TempDir dir;
  // A modal dialog that no test answers fails the test and is closed after
  // a while, instead of leaving the test waiting for ever.
  QTimer watchdog;
  std::unique_ptr<ProgramSettings> settings;
  QtUiServices ui;
  GlobalSessions sessions;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<MainWindow> window;

 private:
  QWidget* lastModal_ = nullptr;
  int modalTicks_ = 0;
};

// The line-by-line content of a file without the lines that carry the time
// a report was made.
std::string WithoutTimes(const std::string& text);
