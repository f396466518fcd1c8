/*
 * Drives real windows whose commands open modal dialogs: such a command does not return until its
 * dialog closes, so the answer has to come from a timer that fires inside the dialog's own event
 * loop. ModalAnswerer polls for the active modal widget every 5 ms and the fixture's watchdog
 * every 500 ms, so an answerer alive in a test reaches a dialog long before the watchdog gives up
 * on it. Activate and Make wait through WaitFor, which keeps events flowing. The fixture builds
 * settings, then the model on them, then the window on the model, and has to take them down the
 * other way round.
 */
#include "main_window_support.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "demo_data.h"
#include "library/library_file.h"
#include "support/test_env.h"

bool WaitFor(const std::function<bool()>& done, int bound_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // `done` is asked before the clock is looked at, so a condition that already holds returns
    // true without processing any event, even with a bound of 0.
    if (clock.elapsed() > bound_ms) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void Activate(QWidget* window) {
  window->activateWindow();
  WaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

ModalAnswerer::ModalAnswerer(QMessageBox::StandardButton button) : button_(button) {
  timer_.setInterval(5);
  connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
  timer_.start();
}

void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen << box->windowTitle() + ": " + box->text();
    icons << box->icon();
    QAbstractButton* b = box->button(button_);
    if (b == nullptr && box->buttons().size() == 1) b = box->buttons().front();
    if (b != nullptr)
      b->click();
    else
      box->reject();
    return;
  }
  if (auto* files = qobject_cast<QFileDialog*>(modal)) {
    seen << files->windowTitle() + ": (dialog)";
    auto* name_box = files->findChild<QLineEdit*>("fileNameEdit");
    // Recorded before the lines below change the folder and the name box, so a test sees what the
    // command itself offered.
    fileDialogs.append({files->windowTitle(), files->nameFilters(), files->defaultSuffix(),
                        files->directory().absolutePath(),
                        name_box != nullptr ? name_box->text() : QString()});
    if (fileToChoose.isEmpty()) {
      files->reject();
    } else {
      // selectFile leaves the name box alone while it has the focus, which
      // the offscreen platform gives it on some machines: type the name too.
      const QFileInfo chosen(fileToChoose);
      files->setDirectory(chosen.absolutePath());
      files->selectFile(fileToChoose);
      if (name_box != nullptr) name_box->setText(chosen.fileName());
      static_cast<QDialog*>(files)->accept();  // the dialog's own accept, public in QDialog
    }
    return;
  }
  // Message boxes and file dialogs are QDialogs too, so this general case has to stay last.
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    seen << dialog->windowTitle() + ": (dialog)";
    // As the close box does: some dialogs end their review that way only.
    dialog->close();
  }
}

std::string MakeDemoProject(const TempDir& dir, const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(dir.File("out"), ec);
  const std::string db = dir.File("out/demo.db");
  // An existing database is kept: a second call for the same directory only copies its project.
  if (!std::filesystem::exists(db)) {
    FaultTally tally;
    std::string error;
    WriteDemoDatabase(db, 7, DemoSizes{1500, 3000, 300}, tally, error);
  }
  const std::string project = dir.File(name);
  std::filesystem::copy_file(testenv::SourceDir() + "/examples/" + name, project,
                             std::filesystem::copy_options::overwrite_existing, ec);
  return project;
}

WindowFixture::WindowFixture() {
  ReloadSettings();
  // Every half second; a dialog open for 20 ticks is one nobody answers.
  watchdog.setInterval(500);
  QObject::connect(&watchdog, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    // A different modal widget, or none, restarts the count. The first tick that sees a dialog
    // only notes it; 20 more of 500 ms follow, so the failure comes after about 10 seconds.
    if (modal == nullptr || modal != lastModal_) {
      lastModal_ = modal;
      modalTicks_ = 0;
      return;
    }
    if (++modalTicks_ < 20) return;
    QString text = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) text += ": " + box->text();
    // ADD_FAILURE does not leave the function, so the dialog is still closed below and the blocked
    // test can go on.
    ADD_FAILURE() << "a dialog nobody answered: " << text.toStdString();
    lastModal_ = nullptr;
    modalTicks_ = 0;
    modal->close();
  });
  watchdog.start();
}

WindowFixture::~WindowFixture() { Destroy(); }

void WindowFixture::ReloadSettings() {
  // The model was built on the old settings object and goes before it. A window built on the model
  // must be gone by then, so tests call Destroy first.
  model.reset();
  settings = std::make_unique<ProgramSettings>();
  settings->SetFilePath(dir.File("config.ini"));
  if (!settings->LoadData()) {
    // A first start: no dialogs at start-up unless a test asks for them.
    settings->setInt(setting::kAskConnect, 0);
    settings->setInt(setting::kRestoreConn, 0);
    settings->setInt(setting::kLoadLastFile, 0);
    settings->setInt(setting::kShowTips, 0);
  }
  model = std::make_unique<AppModel>(*settings, ui, sessions, false);
  model->libraryPath = FindLibraryFile(testenv::BinaryDir() + "/bin");
}

bool WindowFixture::Make(const MainWindowOptions& options) {
  window = std::make_unique<MainWindow>(*model, ui, options);
  window->show();
  return WaitFor([this] { return window->StartupDone(); });
}

void WindowFixture::Destroy() { window.reset(); }

// Each kept line gets a newline, so "a" and "a\n" both come out as "a\n".
std::string WithoutTimes(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.find("Report Created") == std::string::npos) out += line + "\n";
  return out;
}
