#include "reports/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

// A stream buffer over a file descriptor. It remembers the first failed
// write(2) and fails every later one, so that a report cut off by a full disk
// is noticed at Commit() and not taken for a whole one.
class ReportFile::FdBuffer : public std::streambuf {
 public:
  static constexpr size_t kSize = 64 * 1024;

  explicit FdBuffer(int fd) : fd_(fd), buf_(kSize) { setp(buf_.data(), buf_.data() + buf_.size()); }
  ~FdBuffer() override { Close(); }

  int fd() const { return fd_; }
  int error() const { return error_; }

  // Writes what is buffered; false once any write has failed.
  bool Drain() {
    const char* p = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    while (left > 0 && error_ == 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
      } else if (n == 0) {
        error_ = EIO;
      } else {
        p += n;
        left -= static_cast<size_t>(n);
      }
    }
    setp(buf_.data(), buf_.data() + buf_.size());
    return error_ == 0;
  }

  int Close() {
    if (fd_ < 0) return 0;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 protected:
  int_type overflow(int_type ch) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }

  int sync() override { return Drain() ? 0 : -1; }

 private:
  int fd_;
  std::vector<char> buf_;
  int error_ = 0;
};

ReportFile::ReportFile() : stream_(nullptr) {}

ReportFile::~ReportFile() {
  if (!committed_) Discard();
}

void ReportFile::Fail(int err) {
  if (error_.empty()) error_ = std::strerror(err);
}

void ReportFile::Discard() {
  stream_.rdbuf(nullptr);
  buffer_.reset();  // closes the descriptor
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool ReportFile::Create(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) {
    Fail(ENOENT);
    return false;
  }
  // Follow a symbolic link, so that the file it names gets the report and
  // the link stays a link.
  std::error_code ec;
  std::string target = path;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  if (!ec && !canonical.empty()) target = canonical.string();

  // An existing target must be a regular file we may write: the report
  // replaces its content and takes over its permission bits.
  mode_t mode = 0;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
      return false;
    }
    if (::access(target.c_str(), W_OK) != 0) {
      Fail(errno);
      return false;
    }
    mode = st.st_mode & 07777;
  } else {
    // A new file gets what open(2) would give it: 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string temp = target + ".partXXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    Fail(errno);
    return false;
  }
  temp_ = temp;
  target_ = target;
  if (::fchmod(fd, mode) != 0) {
    // Not fatal: the report is still written, only with mkstemp's 0600.
  }
  buffer_ = std::make_unique<FdBuffer>(fd);
  stream_.rdbuf(buffer_.get());
  stream_.clear();
  return true;
}

bool ReportFile::Commit() {
  if (buffer_ == nullptr || committed_) {
    Fail(EBADF);
    return false;
  }
  stream_.flush();
  bool ok = buffer_->Drain() && !stream_.bad();
  if (!ok) Fail(buffer_->error() != 0 ? buffer_->error() : EIO);
  if (ok && ::fsync(buffer_->fd()) != 0) {
    Fail(errno);
    ok = false;
  }
  stream_.rdbuf(nullptr);
  if (buffer_->Close() != 0 && ok) {
    Fail(errno);
    ok = false;
  }
  buffer_.reset();
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
    ok = false;
  }
  if (!ok) {
    Discard();
    return false;
  }
  temp_.clear();
  committed_ = true;
  return true;
}
