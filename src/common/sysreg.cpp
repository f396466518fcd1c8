/*
 * Keeps named values, grouped in sections, in memory and mirrors them to an INI text file.
 * Construction loads the file; Section then sets current_, on which the reading and saving of
 * entries depend. sections_ holds the order while index_ maps a name to its position, so the two
 * must change together. Changes set dirty_, and Flush writes the whole store back, when called or
 * from the destructor.
 */
#include "common/sysreg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "common/log.h"

namespace {

constexpr char kEscapeMark[] = "\\:";

// Takes an unsigned char so that UTF-8 bytes from 0x80 up do not turn negative and pass for
// control bytes.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The variable counts only when it holds an absolute path; otherwise the fallback under HOME
// applies, or under /tmp without HOME. The returned pointer leads into a per-thread buffer that
// the next call on the same thread overwrites, so copy it at once.
const char* XdgDir(const char* var, const char* fallback_under_home) {
  static thread_local std::string result;
  const char* v = std::getenv(var);
  if (v != nullptr && *v == '/') {
    result = v;
  } else {
    const char* home = std::getenv("HOME");
    result = std::string(home != nullptr ? home : "/tmp") + "/" + fallback_under_home;
  }
  return result.c_str();
}

}  // namespace

std::string CSysReg::DefaultSettingsPath() {
  return std::string(XdgDir("XDG_CONFIG_HOME", ".config")) + "/veldra/veldra.ini";
}

CSysReg::CSysReg() : path_(DefaultSettingsPath()), private_file_(true) { Load(); }

CSysReg::CSysReg(const std::string& path, int) : path_(path) { Load(); }

// A destructor cannot return the failure, so it goes to the log; theLog must outlive a store that
// still has unsaved changes.
CSysReg::~CSysReg() {
  if (dirty_) {
    std::string error;
    if (!Flush(&error)) theLog.Bug(error.c_str(), "CSysReg::~CSysReg", "sysreg", __LINE__);
  }
}

std::string CSysReg::EncodeValue(const std::string& value) {
  // A value that itself begins with the mark has to be escaped, or DecodeValue would strip those
  // two characters: \:a is written as \:\\:a and comes back as \:a.
  bool plain = value.compare(0, 2, kEscapeMark) != 0;
  for (unsigned char c : value) {
    if (IsControl(c)) {
      plain = false;
      break;
    }
  }
  if (plain) return value;
  std::string out = kEscapeMark;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (IsControl(c)) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string CSysReg::DecodeValue(const std::string& text) {
  if (text.compare(0, 2, kEscapeMark) != 0) return text;
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 2; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    char e = text[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'x':
        // i stands on the x here, so both digits must lie within the text; \x1F gives 1 * 16 + 15
        // = 31. Otherwise \x is put back and the characters after it are read as usual.
        if (i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
          out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      default:
        // An unknown escape in a hand-edited file keeps both characters.
        out += '\\';
        out += e;
    }
  }
  return out;
}

void CSysReg::Load() {
  sections_.clear();
  index_.clear();
  bad_lines_ = 0;
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) {
    load_status_ = LoadStatus::kMissing;
    return;
  }
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    load_status_ = LoadStatus::kUnreadable;
    return;
  }
  std::string line;
  Sect* sect = nullptr;
  // The keys already read, per section (by position), so that a file with
  // many entries in one section loads in linear time.
  std::vector<std::unordered_set<std::string>> seen_keys;
  std::unordered_set<std::string>* seen = nullptr;
  // Makes a section current for the loop, creating it on first sight; a header that appears again
  // continues the earlier section. sections_ and seen_keys grow in step, so one position serves
  // both. Growing may move their elements, which is why sect and seen are both renewed on each
  // call.
  auto select = [&](const std::string& name) {
    auto it = index_.find(name);
    size_t pos;
    if (it == index_.end()) {
      pos = sections_.size();
      index_.emplace(name, pos);
      sections_.push_back(Sect{name, {}});
      seen_keys.emplace_back();
    } else {
      pos = it->second;
    }
    seen = &seen_keys[pos];
    return &sections_[pos];
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';' || line[first] == '#') continue;
    if (line[first] == '[') {
      // The last bracket closes the name, so [a]b] names the section a]b, and text after it is
      // ignored.
      size_t close = line.rfind(']');
      if (close != std::string::npos && close > first) {
        sect = select(line.substr(first + 1, close - first - 1));
        continue;
      }
      ++bad_lines_;
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || line.find('\0') != std::string::npos) {
      ++bad_lines_;
      continue;
    }
    // The unnamed section is created only when an entry comes before the first header.
    if (sect == nullptr) sect = select("");
    std::string key = line.substr(0, eq);
    // Keys are program-chosen words: blanks around them (as some editors
    // write "key = value") are not part of the key.
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    size_t k0 = key.find_first_not_of(" \t");
    key = k0 == std::string::npos ? std::string() : key.substr(k0);
    // The first of two equal keys wins, as INI readers usually do.
    if (seen->insert(key).second) sect->entries.push_back(Entry{key, DecodeValue(line.substr(eq + 1))});
  }
  load_status_ = bad_lines_ > 0 ? LoadStatus::kDamaged : LoadStatus::kLoaded;
}

void CSysReg::Section(const std::string& name, int) { current_ = name; }

CSysReg::Sect* CSysReg::Find(const std::string& name) {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &sections_[it->second];
}

const CSysReg::Sect* CSysReg::Find(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &sections_[it->second];
}

const CSysReg::Entry* CSysReg::FindEntry(const std::string& key) const {
  const Sect* s = Find(current_);
  if (s == nullptr) return nullptr;
  for (const Entry& e : s->entries)
    if (e.key == key) return &e;
  return nullptr;
}

void CSysReg::Save(const std::string& key, int32_t value) { Save(key, std::to_string(value)); }

void CSysReg::Save(const std::string& key, const std::string& value) {
  Sect* s = Find(current_);
  if (s == nullptr) {
    // The size before push_back is the position the new section will take, so the index entry is
    // made first.
    index_.emplace(current_, sections_.size());
    sections_.push_back(Sect{current_, {}});
    s = &sections_.back();
  }
  dirty_ = true;
  for (Entry& e : s->entries) {
    if (e.key == key) {
      e.value = value;
      return;
    }
  }
  s->entries.push_back(Entry{key, value});
}

void CSysReg::SaveByNo(const std::string& key, int number, const std::string& value) {
  Save(key + std::to_string(number), value);
}

// out gets def first, so each early return leaves the default in place. The result only tells that
// the key exists: "12a" and an empty value return true with def, while "12 " reads as 12.
bool CSysReg::Read(const std::string& key, int32_t& out, int32_t def) const {
  const Entry* e = FindEntry(key);
  out = def;
  if (e == nullptr) return false;
  const char* text = e->value.c_str();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (end == text) return true;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return true;
  // strtoll already saturates at the 64-bit limits, so even longer numbers end up clamped here:
  // 3000000000 becomes 2147483647.
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  out = static_cast<int32_t>(v);
  return true;
}

bool CSysReg::Read(const std::string& key, std::string& out, const std::string& def) const {
  const Entry* e = FindEntry(key);
  out = e == nullptr ? def : e->value;
  return e != nullptr;
}

bool CSysReg::ReadByNo(const std::string& key, int number, std::string& out, const std::string& def) const {
  return Read(key + std::to_string(number), out, def);
}

bool CSysReg::Has(const std::string& key) const { return FindEntry(key) != nullptr; }

bool CSysReg::HasSection(const std::string& name) const { return Find(name) != nullptr; }

std::vector<std::string> CSysReg::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Sect& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> CSysReg::EntryKeys() const {
  std::vector<std::string> keys;
  const Sect* s = Find(current_);
  if (s == nullptr) return keys;
  keys.reserve(s->entries.size());
  for (const Entry& e : s->entries) keys.push_back(e.key);
  return keys;
}

void CSysReg::RemoveSection(const std::string& name) {
  auto it = index_.find(name);
  if (it == index_.end()) return;
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Erasing shifts the later sections down by one, so the positions are rebuilt; with three
  // sections, removing position 0 moves 1 and 2 to 0 and 1.
  index_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(sections_[i].name, i);
  dirty_ = true;
}

void CSysReg::Clear() {
  sections_.clear();
  index_.clear();
  dirty_ = true;
}

bool CSysReg::Flush(std::string* error) {
  // Reads errno for the message, so the failure paths below save it before their cleanup calls and
  // restore it afterwards.
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = what + " '" + path_ + "': " + std::strerror(errno);
    return false;
  };
  std::string text;
  for (const Sect& s : sections_) {
    // Entries of the unnamed section must come first, before any [section].
    if (!s.name.empty()) continue;
    for (const Entry& e : s.entries) text += e.key + "=" + EncodeValue(e.value) + "\n";
  }
  for (const Sect& s : sections_) {
    if (s.name.empty()) continue;
    text += "[" + s.name + "]\n";
    for (const Entry& e : s.entries) text += e.key + "=" + EncodeValue(e.value) + "\n";
  }

  std::filesystem::path target(path_);
  std::error_code ec;
  if (target.has_parent_path() && private_file_)
    std::filesystem::create_directories(target.parent_path(), ec);
  // The temporary file shares the target's folder, and so its file system, which rename needs to
  // replace the target in one step. mkstemp fills in the X characters in place.
  std::string tmp = path_ + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return fail("cannot create a temporary file beside");
  ::fchmod(fd, private_file_ ? 0600 : 0644);
  size_t done = 0;
  // write may take fewer bytes than offered: if 4096 of 10000 go out, the next round starts at
  // offset 4096. An interrupted call is simply repeated.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = saved;
      return fail("cannot write");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot write");
  }
  if (::rename(tmp.c_str(), path_.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot replace");
  }
  // Cleared only after the rename, so that a failed Flush leaves the store dirty and the
  // destructor tries again.
  dirty_ = false;
  return true;
}
