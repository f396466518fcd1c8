/*
 * Gathers bytes per part in memory and moves them, a whole buffer at a time, to the end of one
 * file that the parts share. Append fills a part's buffer, Flush writes it out and notes where it
 * landed, and CopyTo replays those stretches in order, followed by the bytes still in memory. The
 * file is made by the first Flush that has something to write. Once error_ is set, Append and
 * CopyTo return at once, so a gap in the file is never read back.
 */
#include "reports/record_spill.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kReadBuffer = 64 * 1024;

std::string SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp");
}

}  // namespace

RecordSpill::RecordSpill(std::string folder)
    : folder_(folder.empty() ? SystemTempFolder() : std::move(folder)) {}

RecordSpill::~RecordSpill() {
  if (fd_ >= 0) ::close(fd_);
}

size_t RecordSpill::AddPart() {
  parts_.emplace_back();
  return parts_.size() - 1;
}

void RecordSpill::Fail(const std::string& what, int err) {
  if (error_.empty()) error_ = what + ": " + std::strerror(err);
}

bool RecordSpill::Open() {
  if (fd_ >= 0) return true;
  if (!error_.empty()) return false;
  std::string name = folder_;
  if (!name.empty() && name.back() != '/') name += '/';
  name += "veldra-records-XXXXXX";
  // mkostemp gives the file mode 0600; unlinking it at once leaves it to
  // this process alone, and to no one once the descriptor is closed.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    Fail("cannot create a temporary file in " + folder_, errno);
    return false;
  }
  ::unlink(name.c_str());
  fd_ = fd;
  return true;
}

void RecordSpill::Flush(Part& part) {
  if (part.pending.empty()) return;
  if (!Open()) {
    part.pending.clear();
    return;
  }
  const char* p = part.pending.data();
  size_t left = part.pending.size();
  // The write lands at the descriptor's own position, which equals fileSize_ because only this
  // method moves it. A failed write breaks that, but it also sets error_, which bars reading back.
  const uint64_t at = fileSize_;
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail("cannot write the temporary file in " + folder_, n < 0 ? errno : EIO);
      part.pending.clear();
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // With a last stretch of {0, 16384} and at = 16384, 100 more bytes make it {0, 16484}; had
  // another part written in between, a new stretch would start.
  fileSize_ += part.pending.size();
  // A part that alone wrote since its last stretch continues it.
  if (!part.stretches.empty() &&
      part.stretches.back().first + part.stretches.back().second == at)
    part.stretches.back().second += part.pending.size();
  else
    part.stretches.emplace_back(at, part.pending.size());
  part.pending.clear();
}

void RecordSpill::FlushAll() {
  for (Part& part : parts_) {
    Flush(part);
    // Swapping frees the memory, which the clear() in Flush does not; held_ counts capacities, so
    // setting it to 0 below would otherwise be wrong.
    std::string().swap(part.pending);
  }
  held_ = 0;
}

void RecordSpill::Append(size_t part, std::string_view bytes) {
  if (!error_.empty()) return;
  Part& p = parts_[part];
  const size_t before = p.pending.capacity();
  p.pending.append(bytes);
  p.size += bytes.size();
  held_ += p.pending.capacity() - before;
  if (p.pending.size() >= kPartBuffer) Flush(p);
  if (held_ > kHeldLimit) FlushAll();
}

bool RecordSpill::CopyTo(size_t part, uint64_t bytes, std::ostream& out,
                         const std::function<void()>& pump) {
  if (!error_.empty()) return false;
  const Part& p = parts_[part];
  uint64_t left = bytes;
  if (!p.stretches.empty()) readBuffer_.resize(kReadBuffer);
  for (const auto& [offset, length] : p.stretches) {
    uint64_t at = offset;
    // Asking for 100 bytes of the stretches {0, 60} and {200, 80} reads 0 to 60, then 200 to 240.
    uint64_t end = offset + (length < left ? length : left);
    left -= end - at;
    while (at < end) {
      if (pump) pump();
      const size_t want = static_cast<size_t>(end - at < kReadBuffer ? end - at : kReadBuffer);
      // pread leaves the descriptor's position alone, so a later Flush still writes at the end.
      const ssize_t n = ::pread(fd_, readBuffer_.data(), want, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        Fail("cannot read the temporary file in " + folder_, n < 0 ? errno : EIO);
        return false;
      }
      out.write(readBuffer_.data(), n);
      at += static_cast<uint64_t>(n);
    }
    if (left == 0) return true;
  }
  const size_t tail = static_cast<size_t>(left < p.pending.size() ? left : p.pending.size());
  out.write(p.pending.data(), static_cast<std::streamsize>(tail));
  return true;
}

size_t RecordSpill::HeldBytes() const {
  size_t held = sizeof *this + parts_.capacity() * sizeof(Part) + readBuffer_.capacity();
  for (const Part& p : parts_)
    held += p.pending.capacity() + p.stretches.capacity() * sizeof(p.stretches[0]);
  return held;
}
