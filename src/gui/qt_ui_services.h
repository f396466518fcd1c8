#pragma once
// QtUiServices: the UiServices of the window. Messages are QMessageBoxes
// (caption, icon, buttons; the button pressed is the answer), files are
// picked with QFileDialog, the title, the status line and page changes go
// to the main window (WindowSurface), long texts open in a read-only text
// window, and reports open with the desktop's application for their type.
//
// Before the QApplication exists (the start-up reads the command line
// before anyone knows whether a window follows), messages are held and
// answered at once with the first button's answer; the host then shows them
// as message boxes (ShowHeldMessages) or writes them to standard error
// (WriteHeldMessagesTo) when no window follows.
//
// Used on the window's thread only.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "common/ui_services.h"

class QWidget;

// What the services need of the main window. Implemented by MainWindow.
class WindowSurface {
 public:
  virtual ~WindowSurface() = default;
  virtual void SetTitleText(const QString& title) = 0;
  virtual void SetStatusText(const QString& text) = 0;
  virtual void ShowPageIndex(int page) = 0;
  // The owner of message boxes and dialogs.
  virtual QWidget* DialogOwner() = 0;
};

class QtUiServices : public UiServices {
 public:
  QtUiServices();
  ~QtUiServices() override;

  // The main window; borrowed, null while there is none (messages are then
  // owned by no window, title and status are dropped).
  void SetSurface(WindowSurface* surface) { surface_ = surface; }

  MsgAnswer Message(const std::string& text, const std::string& caption, MsgIcon icon,
                    MsgButtons buttons) override;
  bool PickOpenFile(const std::string& title, const std::string& filter,
                    std::string& path) override;
  bool PickSaveFile(const std::string& title, const std::string& filter,
                    const std::string& default_extension, std::string& path) override;
  void SetTitle(const std::string& title) override;
  void SetStatus(const std::string& text) override;
  void ShowPage(int page) override;
  // One text window, reused: a second call replaces its text.
  void ShowText(const std::string& caption, const std::string& text) override;
  // False, and nothing is opened, when `path` names no existing file.
  bool OpenWithDefaultApp(const std::string& path) override;

  // The messages held before the QApplication existed.
  struct HeldMessage {
    std::string text;
    std::string caption;
    MsgIcon icon;
  };
  const std::vector<HeldMessage>& HeldMessages() const { return held_; }
  // REQUIRES: a QApplication exists. Shows each held message (OK only) and
  // forgets them.
  void ShowHeldMessages();
  // Hands each held message to `ui` (a console's) and forgets them.
  void WriteHeldMessagesTo(UiServices& ui);

  // The text window of ShowText (null before the first call).
  QDialog* TextWindow() const { return textWindow_; }

 private:
  QWidget* Owner() const;
  WindowSurface* surface_ = nullptr;
  std::vector<HeldMessage> held_;
  QPointer<QDialog> textWindow_;
};
