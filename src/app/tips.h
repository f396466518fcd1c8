#pragma once
// The tip of the day: a list of short hints on using the program, and which
// of them the tip dialog shows. The dialog shows one tip each time it opens,
// the next one the time after; whether it opens at start-up is the setting
// "ShowTips" (on by default), the tip shown next is "NextTip".
//
// Not thread-safe.

#include <string>
#include <vector>

class Settings;

// Every tip, in the order they are shown. Not empty.
const std::vector<std::string>& Tips();

class TipOfTheDay {
 public:
  // `settings` is borrowed and must outlive this object; it has the keys
  // "ShowTips" and "NextTip" registered (ProgramSettings does).
  explicit TipOfTheDay(Settings& settings);

  // The tip to show now ("NextTip", wrapped into the list).
  const std::string& Current() const;
  // Moves on to the following tip (after the last, the first again) and
  // remembers it in the settings.
  void Next();

  bool ShowsAtStartup() const;
  // Sets "ShowTips"; Next() and this only change the settings in memory.
  void SetShowsAtStartup(bool on);
  // The dialog closes: the tip after the current one is the next to show;
  // the settings are saved. Returns false when the settings file could not
  // be written.
  bool Close();

 private:
  size_t Index() const;
  Settings& settings_;
};
