#include "project/project_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/log.h"
#include "common/sysreg.h"
#include "project/numbered.h"

namespace fs = std::filesystem;

namespace {

constexpr char kConnectionKey[] = "Connection";
constexpr char kGeneral[] = "General";
constexpr char kRulePrefix[] = "Rule";

// Copies the current file to its backup name. The copy goes to a temporary
// name first, so a failed copy never leaves a half backup behind; the old
// file itself is never moved, so it survives any failure of the save.
void MakeBackup(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  const std::string bak = path + ".bak";
  const std::string tmp = bak + ".tmp";
  fs::remove(bak, ec);
  fs::copy_file(path, tmp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(tmp, bak, ec);
  if (ec) {
    fs::remove(tmp, ec);
    theLog.Bug(CLog::FormatLastError(ec.value()), "Backup project", nullptr, 0);
  }
}

}  // namespace

void WriteProjectEntries(CSysReg& store, const ProjectToSave& project) {
  // The file holds exactly this project: sections of an earlier, longer
  // version are not kept.
  store.Clear();
  store.Section("");
  if (project.connection != nullptr) {
    project.connection->Save(store, kConnectionKey);
    if (project.nodes != nullptr) project.nodes->Save(store, kConnectionKey, project.connection->dsType);
  }
  store.Section(kGeneral);
  if (project.properties != nullptr) project.properties->Save(store);
  const size_t count = project.rules != nullptr ? project.rules->Count() : 0;
  store.Save("Items", static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const int n = static_cast<int>(i + 1);
    store.Section(kRulePrefix + std::to_string(n));
    project.rules->At(i).Save(store, n);
  }
}

bool SaveProjectFile(const std::string& path, const ProjectToSave& project, bool backup,
                     std::string* error) {
  if (backup) MakeBackup(path);
  CSysReg store(path);
  WriteProjectEntries(store, project);
  return store.Flush(error);
}

LoadedProject LoadProjectFile(const std::string& path, bool console_mode,
                              ProjectProperties& properties, RuleCollection& rules) {
  LoadedProject result;
  CSysReg store(path);
  result.unreadable = store.Status() == CSysReg::LoadStatus::kUnreadable;
  result.damagedLines = store.BadLines();
  rules.RemoveAll();

  store.Section("");
  result.hasConnection = result.connection.Load(store, kConnectionKey);
  result.nodes.Load(store, kConnectionKey, result.nodeProblems);

  store.Section(kGeneral);
  properties.Load(store, console_mode);
  store.Read("Items", result.items, 0);

  const int32_t highest = result.items > kTrustedCount
                              ? HighestNumberBelow(store.SectionNames(), kRulePrefix,
                                                   static_cast<int64_t>(result.items) + 1)
                              : -1;
  // Sections count from 1, so "the highest stored number" is already the
  // number of rules to read; EntriesToRead counts from 0.
  const int32_t count = EntriesToRead(result.items, highest > 0 ? highest - 1 : -1);
  for (int32_t n = 1; n <= count; ++n) {
    store.Section(kRulePrefix + std::to_string(n));
    Rule rule;
    rule.Load(store, n);
    rules.Append(rule);
  }
  return result;
}
