#pragma once
// CSysReg: the keyed store. Named integer and string values grouped in
// sections, kept in an INI text file.
//
// File form (UTF-8 text, one entry a line):
//   key=value            entries before the first [section] line belong to
//   [Section]            the section "" (written "before any section is chosen")
//   key=value
// A value is the rest of the line after the first '='; nothing is trimmed
// (a trailing CR of a CRLF file is dropped). Lines starting with ';' or '#'
// and blank lines are comments. Numbered entry n of a list under key K is the
// key Kn (K0, K1, ...).
//
// Every byte string round-trips. A value is written verbatim unless it holds
// a control byte (below 0x20, or 0x7F) or begins with the two characters
// "\:"; such a value is written as "\:" followed by the value with '\' as
// "\\", LF as "\n", CR as "\r", TAB as "\t" and other control bytes as
// "\xHH". Hand-written files therefore need no escaping for ordinary text,
// paths with backslashes, '=', ';' or leading blanks.
//
// Saving replaces the file atomically: a temporary file beside it is written,
// synced and renamed over it, so a crash never leaves half a file.
//
// Not thread-safe; one owner at a time.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CSysReg {
 public:
  // A store in the program's own settings area:
  // $XDG_CONFIG_HOME/veldra/veldra.ini (default ~/.config/veldra/veldra.ini).
  CSysReg();

  // A store kept in the file at `path`. The file is read now when it exists;
  // a missing file is an empty store (Status() tells which). `unused` is 0.
  explicit CSysReg(const std::string& path, int unused = 0);

  // Writes unsaved changes to the file (errors are only logged here; call
  // Flush to see them).
  ~CSysReg();

  CSysReg(const CSysReg&) = delete;
  CSysReg& operator=(const CSysReg&) = delete;

  // What happened when the file was read.
  enum class LoadStatus { kLoaded, kMissing, kUnreadable, kDamaged };
  LoadStatus Status() const { return load_status_; }
  // Lines that were neither entries, sections nor comments (kDamaged when > 0).
  int BadLines() const { return bad_lines_; }

  // Selects the section for the following calls. `unused` is 0.
  void Section(const std::string& name, int unused = 0);

  // Writes an entry in the current section (in memory until Flush or
  // destruction).
  void Save(const std::string& key, int32_t value);
  void Save(const std::string& key, const std::string& value);
  void Save(const std::string& key, const char* value) { Save(key, std::string(value)); }
  // Writes entry `number` (from 0) of the list under `key`.
  void SaveByNo(const std::string& key, int number, const std::string& value);

  // Reads an entry of the current section; a missing key yields `def`. An
  // integer entry whose text is not a whole number yields `def`; one out of
  // the 32-bit range is clamped to it. Both return true when the key exists.
  bool Read(const std::string& key, int32_t& out, int32_t def) const;
  bool Read(const std::string& key, std::string& out, const std::string& def) const;
  bool ReadByNo(const std::string& key, int number, std::string& out, const std::string& def) const;

  // True when the current section holds `key`.
  bool Has(const std::string& key) const;
  // True when a section of that name exists.
  bool HasSection(const std::string& name) const;
  // The names of all sections, in file order ("" for the entries before the
  // first section, when there are any).
  std::vector<std::string> SectionNames() const;
  // The keys of the current section, in file order.
  std::vector<std::string> EntryKeys() const;
  // Removes a whole section (when saving a smaller project over a larger one).
  void RemoveSection(const std::string& name);
  // Removes everything.
  void Clear();

  // Writes the store to its file now, atomically, with mode 0600 for the
  // program's settings file and 0644 for others. Returns false and sets
  // `error` (when not null) when it cannot; the old file is then untouched.
  bool Flush(std::string* error = nullptr);

  const std::string& Path() const { return path_; }

  // Forgets the unsaved changes' claim on the file: the destructor then
  // writes nothing. For a store used only to see what a writer writes.
  void DiscardChanges() { dirty_ = false; }

  // Marks the file as private settings: written with mode 0600, its folder
  // created when missing. The default constructor's store is private.
  void SetPrivate(bool on) { private_file_ = on; }

  // The escape of the file form, exposed for tests and tools.
  static std::string EncodeValue(const std::string& value);
  static std::string DecodeValue(const std::string& text);

  // The program settings file: $XDG_CONFIG_HOME/veldra/veldra.ini.
  static std::string DefaultSettingsPath();

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Sect {
    std::string name;
    std::vector<Entry> entries;
  };

  void Load();
  Sect* Find(const std::string& name);
  const Sect* Find(const std::string& name) const;
  const Entry* FindEntry(const std::string& key) const;

  std::string path_;
  bool private_file_ = false;
  std::vector<Sect> sections_;                     // in file order
  std::unordered_map<std::string, size_t> index_;  // name -> position in sections_
  std::string current_;
  bool dirty_ = false;
  LoadStatus load_status_ = LoadStatus::kMissing;
  int bad_lines_ = 0;
};
