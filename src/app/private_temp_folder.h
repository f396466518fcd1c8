#pragma once
// PrivateTempFolder: a folder of the program's own in the temporary folder,
// for the files it writes only to show them (the project report page's
// report). Made at the first call of Ensure with mkdtemp(3) under the
// system's temporary folder (TMPDIR, else /tmp) as "veldra-XXXXXX", mode
// 0700, so no other user can read it or put anything into it; a name
// chosen by the system, so nothing planted beforehand under a name known in
// advance is ever opened. The folder and everything in it are removed when
// the object goes (the program's end).
//
// Not thread-safe; owned by the window part that writes there.

#include <string>

class PrivateTempFolder {
 public:
  PrivateTempFolder() = default;
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  // Makes the folder once; later calls check that it is still the folder it
  // was made as (a directory, not a link, the user's own, mode 0700). False
  // with `error` (the system's reason) when it cannot be made or was
  // tampered with; a tampered folder is not used again.
  bool Ensure(std::string& error);

  // The folder's path; "" before Ensure succeeded.
  const std::string& Path() const { return path_; }

  // The path of the file `name` (a plain name, no folder) inside the folder,
  // ready for a new write: whatever stands there under that name (an older
  // file, a link someone put there) is removed first, so a write to the
  // path creates a new file in the folder and follows no link. "" with
  // `error` when the folder is not usable or the old entry cannot be removed.
  std::string FreshFile(const std::string& name, std::string& error);

 private:
  std::string path_;
  bool broken_ = false;
};
