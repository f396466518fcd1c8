#pragma once
// ScriptedUi: a UiServices for tests. It records everything shown and answers
// messages and file pickers from queues the test fills; an empty queue
// answers kOk / "cancel".

#include <deque>
#include <string>
#include <vector>

#include "common/ui_services.h"

class ScriptedUi : public UiServices {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    MsgIcon icon;
  };

  std::deque<MsgAnswer> answers;       // next answers to Message
  std::deque<std::string> open_files;  // next paths for PickOpenFile ("" = cancel)
  std::deque<std::string> save_files;  // next paths for PickSaveFile ("" = cancel)

  // What each PickSaveFile asked with: title, filter, default extension
  // and the path it started from.
  struct SaveRequest {
    std::string title;
    std::string filter;
    std::string extension;
    std::string start;
  };
  std::vector<SaveRequest> save_requests;

  std::vector<Shown> messages;
  std::vector<std::string> titles;
  std::vector<std::string> statuses;
  std::vector<int> pages;
  std::vector<std::string> texts;
  std::vector<std::string> opened;

  MsgAnswer Message(const std::string& text, const std::string& caption, MsgIcon icon,
                    MsgButtons) override {
    messages.push_back({text, caption, icon});
    if (answers.empty()) return MsgAnswer::kOk;
    MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  bool PickOpenFile(const std::string&, const std::string&, std::string& path) override {
    return Pick(open_files, path);
  }
  bool PickSaveFile(const std::string& title, const std::string& filter,
                    const std::string& extension, std::string& path) override {
    save_requests.push_back({title, filter, extension, path});
    return Pick(save_files, path);
  }
  void SetTitle(const std::string& title) override { titles.push_back(title); }
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  void ShowPage(int page) override { pages.push_back(page); }
  void ShowText(const std::string&, const std::string& text) override { texts.push_back(text); }
  bool OpenWithDefaultApp(const std::string& path) override {
    opened.push_back(path);
    return true;
  }

 private:
  static bool Pick(std::deque<std::string>& queue, std::string& path) {
    if (queue.empty()) return false;
    std::string next = queue.front();
    queue.pop_front();
    if (next.empty()) return false;
    path = next;
    return true;
  }
};
