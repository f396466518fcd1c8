/*
 * Holds the settings in memory as text, integers included, and moves them to and from the file
 * through a CSysReg store made anew for each load and save. Add enters a key in both items_, for
 * lookup, and order_, for sequence. LoadData overwrites values set earlier, and what the setters
 * change reaches the file only through SaveData.
 */
#include "common/settings.h"

#include <cstdlib>
#include <set>

#include "common/log.h"
#include "common/sysreg.h"

namespace {
constexpr char kSection[] = "Settings";

// Reads a leading number and clamps it to 32 bits: "12abc" gives 12, "3000000000" gives
// 2147483647, and text without a number gives 0.
int32_t ToInt(const std::string& text) {
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return 0;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}
}  // namespace

Settings::Settings() : path_(CSysReg::DefaultSettingsPath()) {
  Add("LogLevel", kInteger, 0, "0");
  Add("LogFilePath", kString, 0, "");
  Add("ConsoleSQL", kString, 0, "");
}

void Settings::Add(const std::string& key, int type, int, const std::string& default_text) {
  auto it = items_.find(key);
  // Only a new key is appended, so registering it again keeps its place and creates no duplicate.
  if (it == items_.end()) order_.push_back(key);
  Item& item = items_[key];
  item.type = type == kInteger ? kInteger : kString;
  item.def = default_text;
  // Resets the value too, so adding a key again after LoadData discards what was loaded. An
  // integer is normalized: "" becomes "0".
  item.value = item.type == kInteger ? std::to_string(ToInt(default_text)) : default_text;
}

// Only the log is taken; the path stays as the constructor or SetFilePath left it.
void Settings::SetProfileName(int, const std::string&, CLog* log) { log_ = log; }

bool Settings::LoadData() {
  CLog& log = log_ != nullptr ? *log_ : theLog;
  CSysReg store(path_);
  // Affects only the return value: the read loop below runs in every case, and each key missing
  // from the store gets its default.
  bool ok = true;
  switch (store.Status()) {
    case CSysReg::LoadStatus::kMissing:
      log.Bug("Settings file not found; using the defaults", path_.c_str(), "settings", __LINE__);
      ok = false;
      break;
    case CSysReg::LoadStatus::kUnreadable:
      log.Bug("Settings file cannot be read; using the defaults", path_.c_str(), "settings", __LINE__);
      ok = false;
      break;
    case CSysReg::LoadStatus::kDamaged:
      log.Bug("Settings file is damaged (" + std::to_string(store.BadLines()) +
                  " unreadable lines); the rest is used",
              path_, "settings", __LINE__);
      ok = false;
      break;
    case CSysReg::LoadStatus::kLoaded:
      break;
  }
  store.Section(kSection);
  for (auto& [key, item] : items_) {
    if (item.type == kInteger) {
      int32_t v = 0;
      store.Read(key, v, ToInt(item.def));
      item.value = std::to_string(v);
    } else {
      store.Read(key, item.value, item.def);
    }
  }
  return ok;
}

bool Settings::SaveData() {
  CSysReg store(path_);
  store.SetPrivate(true);
  store.Section(kSection);
  for (const std::string& key : order_) {
    // at() relies on Add having put each key of order_ into items_ as well; it would throw
    // otherwise.
    const Item& item = items_.at(key);
    if (item.type == kInteger)
      store.Save(key, ToInt(item.value));
    else
      store.Save(key, item.value);
  }
  std::string error;
  if (!store.Flush(&error)) {
    (log_ != nullptr ? *log_ : theLog).Bug(error.c_str(), "Settings::SaveData", "settings", __LINE__);
    return false;
  }
  return true;
}

const Settings::Item* Settings::Find(const std::string& key) const {
  auto it = items_.find(key);
  if (it != items_.end()) return &it->second;
  // insert reports true only the first time, which limits the log to one entry per key. The set is
  // mutable so that the const getters can record it.
  if (reported_.insert(key).second)
    (log_ != nullptr ? *log_ : theLog).Bug("Unregistered setting", key.c_str(), "settings", __LINE__);
  return nullptr;
}

int32_t Settings::getInt(const std::string& key) const {
  const Item* item = Find(key);
  return item == nullptr ? 0 : ToInt(item->value);
}

std::string Settings::getStr(const std::string& key) const {
  const Item* item = Find(key);
  return item == nullptr ? std::string() : item->value;
}

void Settings::setInt(const std::string& key, int32_t value) {
  auto it = items_.find(key);
  if (it == items_.end()) {
    // Called just for its log entry; the value is dropped and no key is created.
    Find(key);
    return;
  }
  it->second.value = std::to_string(value);
}

void Settings::setStr(const std::string& key, const std::string& value) {
  auto it = items_.find(key);
  if (it == items_.end()) {
    Find(key);
    return;
  }
  // An integer key keeps a clean number whatever is passed: "7x" is stored as "7" and "abc" as
  // "0".
  it->second.value = it->second.type == kInteger ? std::to_string(ToInt(value)) : value;
}

std::vector<std::string> Settings::Keys() const { return order_; }

std::string Settings::Default(const std::string& key) const {
  auto it = items_.find(key);
  return it == items_.end() ? std::string() : it->second.def;
}
