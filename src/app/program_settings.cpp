/*
 * Registers the program's settings with their defaults and works out the number of worker threads.
 * The constructor adds the recent files, then the fixed table, then the keys whose default or
 * layout needs code: Jobs, the date history and the window placements. JobsOf limits the stored
 * Jobs value each time it is read, whereas DefaultJobs only supplies the default.
 */
#include "app/program_settings.h"

#include <thread>

#include "app/history_list.h"
#include "app/window_placement.h"

namespace setting {
// Does not limit n itself; the constructor registers 0 to kRecentFileCount - 1 only.
std::string ProfileKey(int n) { return kProfile + std::to_string(n); }

// hardware_concurrency may answer 0 when the count is unknown, which gives 1 here. 4 cores give 4,
// 16 cores give 8.
int32_t DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores == 0) return 1;
  return cores < 8 ? static_cast<int32_t>(cores) : 8;
}

// Limits the value on reading and leaves the stored one as it is: 0 or -3 gives 1, 200 gives 64.
int32_t JobsOf(const Settings& settings) {
  const int32_t n = settings.getInt(kJobs);
  if (n < 1) return 1;
  return n > kMaxJobs ? kMaxJobs : n;
}
}  // namespace setting

namespace {

// A default is held as text for integer settings too, in the form Add takes it.
struct KeyDefault {
  const char* key;
  int type;
  const char* def;
};

// Every program setting, in registration order, with its default.
constexpr KeyDefault kKeys[] = {
    {setting::kRuleListWidth1, Settings::kInteger, "60"},
    {setting::kRuleListWidth2, Settings::kInteger, "250"},
    {setting::kRuleListWidth3, Settings::kInteger, "80"},
    {setting::kRuleListWidth4, Settings::kInteger, "45"},
    {setting::kLogWidth1, Settings::kInteger, "250"},
    {setting::kLogWidth2, Settings::kInteger, "70"},
    {setting::kLogWidth3, Settings::kInteger, "100"},
    {setting::kLogWidth4, Settings::kInteger, "80"},
    {setting::kExecWidth1, Settings::kInteger, "560"},
    {setting::kOpenReport, Settings::kInteger, "0"},
    {setting::kIsVerify, Settings::kInteger, "1"},
    {setting::kIsConnected, Settings::kInteger, "0"},
    {setting::kRestoreConn, Settings::kInteger, "1"},
    {setting::kAskConnect, Settings::kInteger, "1"},
    {setting::kUseConnect, Settings::kInteger, "1"},
    {setting::kLastFile, Settings::kString, ""},
    {setting::kLoadLastFile, Settings::kInteger, "1"},
    {setting::kBackup, Settings::kInteger, "1"},
    {setting::kShowViews, Settings::kInteger, "0"},
    {setting::kNullIsNull, Settings::kInteger, "0"},
    {setting::kDateConversion, Settings::kString, ""},
    {setting::kShowTips, Settings::kInteger, "1"},
    {setting::kNextTip, Settings::kInteger, "0"},
    {setting::kAllOrNothing, Settings::kInteger, "0"},
    {setting::kLastConnType, Settings::kInteger, "0"},
    {setting::kLastConnMode, Settings::kInteger, "1"},
    {setting::kLastConnString, Settings::kString, ""},
    {setting::kLastConnOwner, Settings::kString, ""},
};

}  // namespace

ProgramSettings::ProgramSettings() {
  // The recent files come first: "Profile0" ... "Profile7".
  for (int i = 0; i < setting::kRecentFileCount; ++i) Add(setting::ProfileKey(i), kString, 0, "");
  for (const KeyDefault& k : kKeys) Add(k.key, k.type, 0, k.def);
  // Jobs stands outside kKeys because its default depends on the machine and is not known at
  // compile time.
  Add(setting::kJobs, kInteger, 0, std::to_string(setting::DefaultJobs()));
  HistoryList::RegisterKeys(*this, setting::kDateHistory, setting::kDateHistoryBound);
  RegisterPlacement(*this, setting::kMainWindowPlacement);
  RegisterPlacement(*this, setting::kReviewPlacement);
  RegisterPlacement(*this, setting::kRuleEditorPlacement);
  RegisterPlacement(*this, setting::kCleanRuleEditorPlacement);
}
