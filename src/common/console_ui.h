#pragma once
// ConsoleUi: the UiServices of a console run. Nothing waits for a person:
// messages go to standard error as "Caption: text" and are answered at once
// with the first button's answer; file pickers answer "cancel"; title, status
// and page changes are ignored; long texts go to standard output.

#include <cstdio>

#include "common/ui_services.h"

class ConsoleUi : public UiServices {
 public:
  // Writes to the given streams (standard output and error by default); the
  // streams are borrowed and must outlive the object.
  explicit ConsoleUi(std::FILE* out = stdout, std::FILE* err = stderr) : out_(out), err_(err) {}

  MsgAnswer Message(const std::string& text, const std::string& caption, MsgIcon icon,
                    MsgButtons buttons) override;
  bool PickOpenFile(const std::string&, const std::string&, std::string&) override { return false; }
  bool PickSaveFile(const std::string&, const std::string&, const std::string&,
                    std::string&) override {
    return false;
  }
  void SetTitle(const std::string&) override {}
  void SetStatus(const std::string&) override {}
  void ShowPage(int) override {}
  void ShowText(const std::string& caption, const std::string& text) override;
  // A console run opens nothing on the desktop.
  bool OpenWithDefaultApp(const std::string&) override { return false; }

 private:
  std::FILE* out_;
  std::FILE* err_;
};
