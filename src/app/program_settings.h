#pragma once
// ProgramSettings: the settings object. Its constructor registers every
// program setting with its type and default, in one table, before the
// settings are loaded; everything else reads them through the key constants
// below. The shared keys "LogLevel", "LogFilePath" and "ConsoleSQL" come
// from Settings itself.

#include <cstdint>
#include <string>

#include "common/settings.h"

namespace setting {
// Recent project files, newest first: "Profile0" ... "Profile7".
inline constexpr char kProfile[] = "Profile";
inline constexpr int kRecentFileCount = 8;
// Column widths of the rule lists, the execution pages and the statement review.
inline constexpr char kRuleListWidth1[] = "P_W1";
inline constexpr char kRuleListWidth2[] = "P_W2";
inline constexpr char kRuleListWidth3[] = "P_W3";
inline constexpr char kRuleListWidth4[] = "P_W4";
inline constexpr char kLogWidth1[] = "LOG_W1";
inline constexpr char kLogWidth2[] = "LOG_W2";
inline constexpr char kLogWidth3[] = "LOG_W3";
inline constexpr char kLogWidth4[] = "LOG_W4";
inline constexpr char kExecWidth1[] = "EXE_W1";
// The statement review dialog's size and place (app/window_placement.h).
inline constexpr char kReviewPlacement[] = "ShowAndExecDlg";
inline constexpr char kOpenReport[] = "OpenReport";      // open the report after a run
inline constexpr char kIsVerify[] = "isVerify";          // start on the verification list
inline constexpr char kIsConnected[] = "isConnected";    // connected at the last exit
inline constexpr char kRestoreConn[] = "RestoreConn";    // reconnect at start-up
inline constexpr char kAskConnect[] = "AskConnect";      // connection dialog at start-up
inline constexpr char kUseConnect[] = "UseConnect";      // must be on for AskConnect
inline constexpr char kLastFile[] = "LastFile";          // project at the last exit
inline constexpr char kLoadLastFile[] = "LoadLastFile";  // load LastFile at start-up
inline constexpr char kBackup[] = "Backup";              // keep the previous project as .bak
inline constexpr char kShowViews[] = "ShowViews";        // rule editors list views too
inline constexpr char kNullIsNull[] = "NullIsNull";      // NULL equals NULL in comparisons
inline constexpr char kDateConversion[] = "DateConversion";  // "%s" template for dates
// The date conversions used before, newest first: "DateHistory0" ...
// (the box's fixed first entry is not stored).
inline constexpr char kDateHistory[] = "DateHistory";
inline constexpr int kDateHistoryBound = 10;  // entries in the box's list, the fixed one included
// The tip of the day: shown at start-up, and the tip shown next.
inline constexpr char kShowTips[] = "ShowTips";
inline constexpr char kNextTip[] = "NextTip";
inline constexpr char kAllOrNothing[] = "AllOrNothing";  // a refused statement rolls back the execution
// The most worker threads a run reads its tables on (1 to 64; the
// default is the number of cores, at most 8). "--jobs" overrides it in a
// console run.
inline constexpr char kJobs[] = "Jobs";
inline constexpr int32_t kMaxJobs = 64;
// The default of Jobs on this machine.
int32_t DefaultJobs();
// The Jobs setting of `settings`, brought into 1 to kMaxJobs.
int32_t JobsOf(const Settings& settings);
// The last connection made with the Connect command, without its secrets:
// the reconnection at start-up uses it.
inline constexpr char kLastConnType[] = "LastConnType";
inline constexpr char kLastConnMode[] = "LastConnMode";
inline constexpr char kLastConnString[] = "LastConnString";
inline constexpr char kLastConnOwner[] = "LastConnOwner";
// Registered by Settings.
inline constexpr char kLogLevel[] = "LogLevel";
inline constexpr char kLogFilePath[] = "LogFilePath";
inline constexpr char kConsoleSQL[] = "ConsoleSQL";
// The main window's placement (app/window_placement.h).
inline constexpr char kMainWindowPlacement[] = "mainWnd";
// The rule editors' placements.
inline constexpr char kRuleEditorPlacement[] = "RuleEditor";
inline constexpr char kCleanRuleEditorPlacement[] = "RuleEditorClean";

// "Profile<n>".
std::string ProfileKey(int n);
}  // namespace setting

class ProgramSettings : public Settings {
 public:
  // Registers every key with its default (the values are the defaults until
  // LoadData).
  ProgramSettings();
};
