#pragma once
// UiServices: how the application talks to the person using it. The Qt window
// implements it with real dialogs, the console run on standard output and
// standard error, and tests with scripted answers. Nothing below the window
// shows anything by any other way.

#include <functional>
#include <string>
#include <vector>

// Message box icons and buttons, and the answers.
enum class MsgIcon { kNone, kInformation, kWarning, kError, kQuestion };
// kYesNoDefaultNo: Yes and No with No the default button (Enter answers No),
// for questions whose Yes loses something.
enum class MsgButtons { kOk, kOkCancel, kYesNo, kYesNoCancel, kYesNoDefaultNo };
enum class MsgAnswer { kOk, kCancel, kYes, kNo };

class UiServices {
 public:
  virtual ~UiServices() = default;

  // Shows a message and waits for the answer. A console implementation writes
  // the caption and text to standard error and answers at once (kOk, or the
  // first button's answer).
  virtual MsgAnswer Message(const std::string& text, const std::string& caption, MsgIcon icon,
                            MsgButtons buttons) = 0;

  // Asks for a file to open or to save. `filter` is in Qt's form
  // ("Projects (*.vdp);;All files (*)"). Returns false when the user cancels;
  // `path` then stays as it was.
  virtual bool PickOpenFile(const std::string& title, const std::string& filter,
                            std::string& path) = 0;
  virtual bool PickSaveFile(const std::string& title, const std::string& filter,
                            const std::string& default_extension, std::string& path) = 0;

  // The main window's title and status line.
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetStatus(const std::string& text) = 0;

  // Switches the window to a page (by the page's number in the main window).
  virtual void ShowPage(int page) = 0;

  // Shows a long text (the whole log, a help topic's text) for reading.
  virtual void ShowText(const std::string& caption, const std::string& text) = 0;

  // Opens a file (a written report) with the desktop's default application.
  // Returns false when that could not be started.
  virtual bool OpenWithDefaultApp(const std::string& path) = 0;
};

// PumpMessage: lets the window process pending events during long loops, so
// that it repaints and the Stop command arrives. The window sets the hook; the
// console run and tests leave it empty, and then PumpMessage does nothing.
void PumpMessage();
void SetPumpMessageHook(std::function<void()> hook);
