/*
 * Copies the page's values between the program settings and a plain struct. One table of keys and
 * member pointers drives the check boxes in both directions; the other values are copied one by
 * one. The date-conversion history is rebuilt from the settings on each read and write, so no
 * state is kept here between calls.
 */
#include "app/settings_page.h"

#include <algorithm>

#include "app/history_list.h"
#include "app/program_settings.h"
#include "common/log.h"

namespace {

// The check boxes and their keys, in the page's order.
struct Check {
  const char* key;
  // A member pointer lets both loops reach the field, so a new check box needs only a row in
  // kChecks.
  bool SettingsPageData::*member;
};
constexpr Check kChecks[] = {
    {setting::kRestoreConn, &SettingsPageData::restoreConn},
    {setting::kAskConnect, &SettingsPageData::askConnect},
    {setting::kLoadLastFile, &SettingsPageData::loadLastFile},
    {setting::kIsVerify, &SettingsPageData::isVerify},
    {setting::kOpenReport, &SettingsPageData::openReport},
    {setting::kBackup, &SettingsPageData::backup},
    {setting::kShowViews, &SettingsPageData::showViews},
    {setting::kNullIsNull, &SettingsPageData::nullIsNull},
};

constexpr int kProductCode = 8;

HistoryList StoredHistory(const ProgramSettings& settings) {
  HistoryList history(app_text::kDateConversionEntry, setting::kDateHistoryBound);
  history.Load(settings, setting::kDateHistory);
  return history;
}

}  // namespace

SettingsPageData ReadSettingsPage(const ProgramSettings& settings) {
  SettingsPageData d;
  // A stored 2 reads as checked and is written back as 1.
  for (const Check& c : kChecks) d.*c.member = settings.getInt(c.key) != 0;
  d.dateConversion = settings.getStr(setting::kDateConversion);
  HistoryList history = StoredHistory(settings);
  // Changes only this local list; the settings are const here.
  history.SetActiveOrAdd(d.dateConversion);
  d.dateConversionList = history.Entries();
  d.logLevel = settings.getInt(setting::kLogLevel);
  d.logFilePath = settings.getStr(setting::kLogFilePath);
  d.jobs = setting::JobsOf(settings);
  return d;
}

bool WriteSettingsPage(ProgramSettings& settings, const SettingsPageData& data, CLog& log,
                       const std::string& program_path) {
  // Must come before the writes below, which overwrite the old values compared here.
  const bool log_changed = settings.getStr(setting::kLogFilePath) != data.logFilePath ||
                           settings.getInt(setting::kLogLevel) != data.logLevel;
  for (const Check& c : kChecks) settings.setInt(c.key, data.*c.member ? 1 : 0);
  settings.setStr(setting::kDateConversion, data.dateConversion);
  // Starts from the stored history; data.dateConversionList is not read.
  HistoryList history = StoredHistory(settings);
  history.SetActiveOrAdd(data.dateConversion);
  history.Store(settings, setting::kDateHistory);
  settings.setInt(setting::kLogLevel, data.logLevel);
  settings.setStr(setting::kLogFilePath, data.logFilePath);
  settings.setInt(setting::kJobs, std::clamp(data.jobs, 1, setting::kMaxJobs));
  const bool saved = settings.SaveData();
  // Reached even when saving failed, since settings already holds the new values.
  if (log_changed) log.Begin(kProductCode, nullptr, &settings, program_path);
  return saved;
}
