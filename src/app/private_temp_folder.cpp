/*
 * Makes a private folder on first use, hands out cleared paths inside it and deletes the tree on
 * destruction. FreshFile runs Ensure before it gives a path, so the folder is checked again for
 * each file. Two fields carry the state: path_ stays empty until mkdtemp succeeds, and broken_ is
 * never reset once set.
 */
#include "app/private_temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

PrivateTempFolder::~PrivateTempFolder() {
  // A folder that failed the check is left in place: path_ may by then name something that is not
  // ours to delete.
  if (path_.empty() || broken_) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool PrivateTempFolder::Ensure(std::string& error) {
  if (broken_) {
    error = "the private temporary folder " + path_ + " was changed by someone else";
    return false;
  }
  if (path_.empty()) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
      error = "no temporary folder: " + ec.message();
      return false;
    }
    std::string pattern = (base / "veldra-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself, so pattern then holds the real name.
    // path_ is set only on success, which lets a later call try again.
    if (::mkdtemp(pattern.data()) == nullptr) {
      error = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
      return false;
    }
    path_ = pattern;
    return true;
  }
  // Still ours: lstat, so that a link put in its place is not taken for it.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 07777) != 0700) {
    broken_ = true;
    error = "the private temporary folder " + path_ + " was changed by someone else";
    return false;
  }
  return true;
}

std::string PrivateTempFolder::FreshFile(const std::string& name, std::string& error) {
  // A slash or ".." would lead out of the folder, and "." would name the folder itself.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    error = "not a plain file name: " + name;
    return "";
  }
  if (!Ensure(error)) return "";
  const std::string file = path_ + "/" + name;
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0) {
    std::error_code ec;
    // A folder planted under the name goes too; a link is removed itself,
    // never what it points to.
    std::filesystem::remove_all(file, ec);
    if (ec) {
      error = "cannot remove " + file + ": " + ec.message();
      return "";
    }
  }
  return file;
}
