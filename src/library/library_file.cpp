/*
 * Locates files by probing the disk afresh on every call. LicenceFolder takes its folder from
 * FindLibraryFile, so both follow the same choice, and ExecutableDir yields a directory that fits
 * as their argument.
 */
#include "library/library_file.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string FindLibraryFile(const std::string& program_dir) {
  const fs::path dir = program_dir.empty() ? fs::path(".") : fs::path(program_dir);
  const fs::path beside = dir / kLibraryFileName;
  const fs::path shared = (dir / ".." / "share" / "veldra" / kLibraryFileName).lexically_normal();
  // The error_code overloads keep a failed probe from throwing; it counts as not found.
  std::error_code ec;
  // Only a regular file counts: a folder of that name would make a confusing
  // open error further on.
  if (fs::is_regular_file(beside, ec)) return beside.string();
  if (fs::is_regular_file(shared, ec)) return shared.string();
  return beside.string();
}

std::string LicenceFolder(const std::string& program_dir) {
  return (fs::path(FindLibraryFile(program_dir)).parent_path() / "licences").string();
}

std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty() || !exe.has_parent_path()) return ".";
  return exe.parent_path().string();
}
