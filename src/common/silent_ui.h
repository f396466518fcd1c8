#pragma once
// SilentUi: UiServices that show nothing and ask nobody. Messages answer OK,
// file pickers cancel, nothing opens. For hosts without a person (a run
// started without UI services, benchmarks): what matters still reaches the
// log.

#include "common/ui_services.h"

class SilentUi : public UiServices {
 public:
  MsgAnswer Message(const std::string&, const std::string&, MsgIcon, MsgButtons) override {
    return MsgAnswer::kOk;
  }
  bool PickOpenFile(const std::string&, const std::string&, std::string&) override { return false; }
  bool PickSaveFile(const std::string&, const std::string&, const std::string&,
                    std::string&) override {
    return false;
  }
  void SetTitle(const std::string&) override {}
  void SetStatus(const std::string&) override {}
  void ShowPage(int) override {}
  void ShowText(const std::string&, const std::string&) override {}
  bool OpenWithDefaultApp(const std::string&) override { return false; }
};
