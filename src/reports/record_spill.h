#pragma once
// RecordSpill: the bytes of a streamed report's records, kept in numbered
// parts (one per group of the report to be) until the report is assembled.
//
// Each part gathers what is appended to it in a small buffer of its own;
// a full buffer goes to one private temporary file, which is created on the
// first such write in the folder given (mode 0600) and unlinked at once, so
// it never shows in the folder and is gone when the object is destroyed or
// the process ends. What stays in memory is therefore about kPartBuffer per
// part plus one entry per stretch of the file a part owns (stretches that
// follow each other in the file are joined), however many bytes are
// appended.
//
// Errors: the first failure (the file cannot be created, a write or a read
// fails) is kept in Error(); from then on appends are dropped and CopyTo()
// fails, so a report built from a spill that failed is never taken for a
// whole one.
//
// Not thread-safe; one object serves one run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class RecordSpill {
 public:
  // A part's buffer goes to the file once it holds this many bytes.
  static constexpr size_t kPartBuffer = 16 * 1024;
  // All buffers go to the file once together they hold more than this.
  static constexpr size_t kHeldLimit = 4 * 1024 * 1024;

  // `folder`: where the temporary file is made ("" for the system's
  // temporary folder: TMPDIR, else /tmp).
  explicit RecordSpill(std::string folder);
  ~RecordSpill();
  RecordSpill(const RecordSpill&) = delete;
  RecordSpill& operator=(const RecordSpill&) = delete;

  // Adds an empty part; returns its number (0, 1, ...).
  size_t AddPart();
  size_t PartCount() const { return parts_.size(); }

  // Appends `bytes` to part `part`. REQUIRES: part < PartCount().
  void Append(size_t part, std::string_view bytes);

  // Writes the first `bytes` bytes of part `part` (all of it when `bytes`
  // exceeds its size) onto `out`, in the order appended. `pump` is called
  // before each stretch read back from the file. False, with Error() set,
  // when the spill has failed or a read fails; the stream's own state is the
  // caller's to check.
  bool CopyTo(size_t part, uint64_t bytes, std::ostream& out, const std::function<void()>& pump);

  // The bytes appended to part `part` so far.
  uint64_t PartSize(size_t part) const { return parts_[part].size; }

  // The bytes this object holds in memory (buffers and bookkeeping), not
  // counting what is in the file.
  size_t HeldBytes() const;

  // The first failure ("cannot create a temporary file in /x: No such file
  // or directory"), "" while there is none.
  const std::string& Error() const { return error_; }

 private:
  struct Part {
    std::string pending;                                  // not yet in the file
    std::vector<std::pair<uint64_t, uint64_t>> stretches;  // offset, length in the file
    uint64_t size = 0;                                    // all bytes appended
  };

  bool Open();
  void Flush(Part& part);
  void FlushAll();
  void Fail(const std::string& what, int err);

  std::string folder_;
  int fd_ = -1;
  uint64_t fileSize_ = 0;
  size_t held_ = 0;  // the capacity of all pending buffers
  std::vector<Part> parts_;
  std::vector<char> readBuffer_;
  std::string error_;
};
