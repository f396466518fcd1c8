#pragma once
// ReportFile: the output file of one report write. The bytes go to a
// temporary file beside the target ("<name>.partXXXXXX"); Commit() makes them
// reach the disk and renames the temporary over the target in one step. A
// write that fails half-way (a full disk, a file size limit) therefore never
// leaves a truncated report, and never destroys the report an earlier run
// left under the same name: the target is either the whole new report or
// what it was before.
//
// Not thread-safe; one object serves one write and is then destroyed.

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

class ReportFile {
 public:
  ReportFile();
  ~ReportFile();  // removes the temporary file unless Commit() succeeded
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Creates the temporary file for `path`. Returns false, with Error() set,
  // when it cannot: the folder does not exist or cannot be written, or an
  // existing `path` is not a writable regular file. A symbolic link at
  // `path` is followed: the file it names is replaced.
  bool Create(const std::string& path);

  // The stream to write the report onto; valid from a successful Create()
  // until the object is destroyed. Once a write has failed, the stream is
  // bad and every later write is dropped.
  std::ostream& Stream() { return stream_; }

  // Flushes, syncs and closes the temporary file and renames it over the
  // target. Returns false, with Error() set, when any write or one of these
  // steps failed; the temporary file is then removed and the target is left
  // as it was.
  bool Commit();

  // The system's text for the first failure, "" while there is none.
  const std::string& Error() const { return error_; }

 private:
  class FdBuffer;

  void Fail(int err);
  void Discard();

  std::unique_ptr<FdBuffer> buffer_;
  std::ostream stream_;
  std::string target_;
  std::string temp_;
  std::string error_;
  bool committed_ = false;
};
