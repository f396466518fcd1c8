#pragma once
// Settings: the program settings. Every key is registered once with its type
// and default (Add) before LoadData; a key never stored yields its default.
// The values persist in the section "Settings" of the program's settings file
// ($XDG_CONFIG_HOME/veldra/veldra.ini, mode 0600) through CSysReg.
//
// The shared keys "LogLevel" (integer, 0), "LogFilePath" (string, "": the
// default log file) and "ConsoleSQL" (string, "") are registered by the
// constructor; the program's own keys by its settings object.
//
// Not thread-safe.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CLog;

class Settings {
 public:
  enum Type { kString = 0, kInteger = 1 };

  Settings();

  // Registers `key` with its type (0 string, 1 integer) and default text
  // ("60", "1", ""). Registering a key again replaces its type and default.
  // `unused` is 0.
  void Add(const std::string& key, int type, int unused, const std::string& default_text);

  // Chooses where the settings persist; called once before LoadData. The
  // product code is 8. The settings file is the default one unless
  // SetFilePath chose another.
  void SetProfileName(int product_code, const std::string& program_path, CLog* log);

  // Another settings file (tests; a portable installation).
  void SetFilePath(const std::string& path) { path_ = path; }
  const std::string& FilePath() const { return path_; }

  // Reads every registered key. A missing or damaged file leaves the defaults
  // for what it lacks and writes a log entry. Returns false when the file was
  // missing, unreadable or damaged.
  bool LoadData();

  // Writes every registered key back. Returns false (and logs) on failure.
  bool SaveData();

  // In-memory access. An unregistered key reads as 0 / "" and is logged once.
  int32_t getInt(const std::string& key) const;
  std::string getStr(const std::string& key) const;
  void setInt(const std::string& key, int32_t value);
  void setStr(const std::string& key, const std::string& value);

  // The registered keys in registration order.
  std::vector<std::string> Keys() const;
  // The default text of a registered key ("" when unknown).
  std::string Default(const std::string& key) const;

 private:
  struct Item {
    int type = kString;
    std::string def;
    std::string value;
  };
  const Item* Find(const std::string& key) const;

  std::map<std::string, Item> items_;
  std::vector<std::string> order_;
  std::string path_;
  CLog* log_ = nullptr;
  mutable std::set<std::string> reported_;  // unregistered keys already logged
};
