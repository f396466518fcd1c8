#pragma once
// A fresh folder for one test, removed with everything in it when the object
// goes out of scope.

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's absolute path, without a trailing slash.
  const std::string& path() const { return path_; }

  // path() + "/" + name.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes bytes to a file, replacing it. Returns false when it cannot.
bool WriteFile(const std::string& path, const std::string& bytes);

// The whole content of a file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);
