/*
 * Constructing a ProgramSettings registers the program's own keys, so each has a type and a
 * default before stored values are loaded. Keys with fixed names come from a table, while the
 * numbered recent files, the date history and the window placements are registered by a loop and
 * by helpers of their modules. A new plain setting therefore needs a key constant in the header
 * and a row in the table; a new window needs a RegisterPlacement call.
 */
#include "app/program_settings.h"

#include "app/history_list.h"
#include "app/window_placement.h"

namespace setting {
// ProfileKey(0) is "Profile0". The number is not checked; registered keys exist only for 0 to
// kRecentFileCount - 1.
std::string ProfileKey(int n) { return kProfile + std::to_string(n); }
}  // namespace setting

namespace {

// The default is text for integer keys too, as in "60". With literals only, the table is built at
// compile time and is ready even for a settings object constructed during static initialization.
struct KeyDefault {
  const char* key;
  int type;
  const char* def;
};

// Every program setting, in registration order, with its default.
constexpr KeyDefault kKeys[] = {
    {setting::kRuleListWidth1, _Settings::kInteger, "60"},
    {setting::kRuleListWidth2, _Settings::kInteger, "250"},
    {setting::kRuleListWidth3, _Settings::kInteger, "80"},
    {setting::kRuleListWidth4, _Settings::kInteger, "45"},
    {setting::kLogWidth1, _Settings::kInteger, "250"},
    {setting::kLogWidth2, _Settings::kInteger, "70"},
    {setting::kLogWidth3, _Settings::kInteger, "100"},
    {setting::kLogWidth4, _Settings::kInteger, "80"},
    {setting::kExecWidth1, _Settings::kInteger, "560"},
    {setting::kOpenReport, _Settings::kInteger, "0"},
    {setting::kIsVerify, _Settings::kInteger, "1"},
    {setting::kIsConnected, _Settings::kInteger, "0"},
    {setting::kRestoreConn, _Settings::kInteger, "1"},
    {setting::kAskConnect, _Settings::kInteger, "1"},
    {setting::kUseConnect, _Settings::kInteger, "1"},
    {setting::kLastFile, _Settings::kString, ""},
    {setting::kLoadLastFile, _Settings::kInteger, "1"},
    {setting::kBackup, _Settings::kInteger, "1"},
    {setting::kShowViews, _Settings::kInteger, "0"},
    {setting::kNullIsNull, _Settings::kInteger, "0"},
    {setting::kDateConversion, _Settings::kString, ""},
    {setting::kShowTips, _Settings::kInteger, "1"},
    {setting::kNextTip, _Settings::kInteger, "0"},
    {setting::kAllOrNothing, _Settings::kInteger, "0"},
    {setting::kLastConnType, _Settings::kInteger, "0"},
    {setting::kLastConnMode, _Settings::kInteger, "1"},
    {setting::kLastConnString, _Settings::kString, ""},
    {setting::kLastConnOwner, _Settings::kString, ""},
};

}  // namespace

ProgramSettings::ProgramSettings() {
  // The recent files come first: "Profile0" ... "Profile7".
  for (int i = 0; i < setting::kRecentFileCount; ++i) Add(setting::ProfileKey(i), kString, 0, "");
  for (const KeyDefault& k : kKeys) Add(k.key, k.type, 0, k.def);
  // The bound of 10 counts the box's fixed first entry, which is not stored.
  HistoryList::RegisterKeys(*this, setting::kDateHistory, setting::kDateHistoryBound);
  RegisterPlacement(*this, setting::kMainWindowPlacement);
  RegisterPlacement(*this, setting::kReviewPlacement);
  RegisterPlacement(*this, setting::kRuleEditorPlacement);
  RegisterPlacement(*this, setting::kCleanRuleEditorPlacement);
}
