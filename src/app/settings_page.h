#pragma once
// The settings page's data without widgets: every control's value as a
// plain struct, read from the program settings when the page is shown and
// written back when it is left (Deactivate). After writing, a changed log
// file or log level takes effect at once: the log is begun again on the new
// settings and writes to the new file from then on.
//
// Nothing is validated (a date conversion without "%s" is stored as typed),
// except that the number of workers is brought into 1 to kMaxJobs.

#include <cstdint>
#include <string>
#include <vector>

class CLog;
class ProgramSettings;

namespace app_text {
// The first entry of the date-conversion box's list.
inline constexpr char kDateConversionEntry[] = "to_date('%s','YYYY-MM-DD HH24:MI:SS')";
inline constexpr char kLogFileFilter[] = "Log files (*.log)|*.log|All Files (*.*)|*.*||";
inline constexpr char kLogFileTitle[] = "Select Log Location";
inline constexpr char kLogLevelDefault[] = "Default";
inline constexpr char kLogLevelFull[] = "Full (debug)";
}  // namespace app_text

struct SettingsPageData {
  // The " General Settings " check boxes.
  bool restoreConn = false;   // RestoreConn
  bool askConnect = false;    // AskConnect
  bool loadLastFile = false;  // LoadLastFile
  bool isVerify = false;      // isVerify
  bool openReport = false;    // OpenReport
  bool backup = false;        // Backup
  bool showViews = false;     // ShowViews
  bool nullIsNull = false;    // NullIsNull
  std::string dateConversion;  // DateConversion, the box's current text
  // The box's list: its fixed first entry, then the conversions used before,
  // newest first (HistoryList under "DateHistory"); read only, since leaving
  // the page adds dateConversion to it.
  std::vector<std::string> dateConversionList;
  int32_t logLevel = 0;        // LogLevel: the list position (-1 none)
  std::string logFilePath;     // LogFilePath ("" = the default file)
  // Jobs: the workers a run reads its tables on, 1 to kMaxJobs (a stored
  // value outside that range reads as the nearest end, as the runs take it).
  int32_t jobs = 1;
};

// The page's values from `settings`.
SettingsPageData ReadSettingsPage(const ProgramSettings& settings);

// Leaving the page: writes every value into `settings` (dateConversion also
// into the date-conversion history) and saves the settings file. When LogFilePath or LogLevel changed, `log` is begun again
// (CLog::Begin with `settings` and `program_path`) so it follows them.
// Returns false when the settings file could not be written (the values are
// still in `settings` and in effect).
bool WriteSettingsPage(ProgramSettings& settings, const SettingsPageData& data, CLog& log,
                       const std::string& program_path);
