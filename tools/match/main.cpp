// veldra-match: tests a pattern the way a "Match regular expression" rule
// does, against subjects given as arguments or read from standard input.
// Output: one line per subject, "1" or "0", a tab, the subject; with -g the
// groups follow. Other programs drive this tool, so the output form is fixed.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "regex/pattern_cache.h"
#include "regex/regexp.h"

namespace {

// Describes the output that Print writes and the options that main reads, so a change to either
// belongs here too.
const char kHelp[] =
    "Usage: veldra-match [-g] [--] PATTERN [SUBJECT ...]\n"
    "\n"
    "Tests PATTERN the way a \"Match regular expression\" rule does: a subject\n"
    "matches when the pattern matches anywhere in it (anchor with ^ and $ to\n"
    "test the whole value), case-sensitively, with no flags.\n"
    "\n"
    "Subjects are the arguments after PATTERN; with none, each line of standard\n"
    "input is a subject (the line feed is not part of it).\n"
    "\n"
    "For each subject one line is printed: 1 (matches) or 0, a tab, then the\n"
    "subject.\n"
    "\n"
    "  -g      after the subject, one tab-separated field per group, from group 0\n"
    "          (the whole match) to the highest group: the text the group\n"
    "          matched, or - when it took no part (every field is - when the\n"
    "          subject does not match)\n"
    "  --      ends the options (for a pattern that begins with -)\n"
    "  --help  shows this text\n"
    "\n"
    "When a subject reaches one of the engine's limits (a search that would take\n"
    "too long, recursion too deep, a pattern nested too deeply), the line says 0,\n"
    "as the rule check would, and a note goes to standard error.\n"
    "\n"
    "The exit status is 0; 2 when the command line is wrong.\n";

// The tool's output: lines gathered in one buffer, written in large blocks.
class Output {
 public:
  Output() { buf_.reserve(kFlushBytes + 4096); }
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  std::string& Buffer() { return buf_; }
  // Writes the buffer once it holds a block's worth.
  void MaybeFlush() {
    if (buf_.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    if (!buf_.empty()) std::fwrite(buf_.data(), 1, buf_.size(), stdout);
    buf_.clear();
  }

 private:
  static constexpr size_t kFlushBytes = size_t{1} << 16;
  std::string buf_;
};

// Tests one subject and appends its line to `out`.
class Tester {
 public:
  Tester(const RegExp& re, bool groups) : re_(re), groups_(groups) {}

  void Test(std::string_view subject, Output& out) {
    ++number_;
    std::string& line = out.Buffer();
    const SearchStatus st = re_.Search(subject, 0, state_, &outcome_);
    line += outcome_.Matched() ? "1\t" : "0\t";
    line.append(subject);
    if (groups_) {
      const int32_t highest = re_.HighestGroup();
      for (int32_t n = 0; n <= highest; ++n) {
        line += '\t';
        if (outcome_.Matched() && outcome_.TookPart(n))
          line.append(subject.substr(outcome_.Start(n), outcome_.End(n) - outcome_.Start(n)));
        else
          line += '-';
      }
    }
    line += '\n';
    if (IsLimit(st))
      std::fprintf(stderr, "veldra-match: subject %ld: %s; counted as no match\n", number_, SearchStatusName(st));
    out.MaybeFlush();
  }

 private:
  const RegExp& re_;
  bool groups_;
  MatchState state_;
  MatchOutcome outcome_;
  long number_ = 0;
};

// Each line of standard input (without its line feed; a last line without
// one counts too) through `tester`. Reads in large blocks; a line is tested
// where it lies in the block, and only a line longer than a block makes the
// block grow.
void TestInputLines(Tester& tester, Output& out) {
  constexpr size_t kBlock = size_t{1} << 20;
  std::vector<char> buf(kBlock);
  size_t begin = 0;  // start of the first untested byte
  size_t end = 0;    // end of the bytes read
  bool eof = false;
  while (!eof) {
    if (begin > 0) {  // keep the partial line at the front
      std::memmove(buf.data(), buf.data() + begin, end - begin);
      end -= begin;
      begin = 0;
    }
    if (end == buf.size()) buf.resize(buf.size() * 2);
    const ssize_t n = read(STDIN_FILENO, buf.data() + end, buf.size() - end);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "veldra-match: cannot read standard input: %s\n", std::strerror(errno));
      eof = true;
    } else if (n == 0) {
      eof = true;
    } else {
      end += static_cast<size_t>(n);
    }
    const char* data = buf.data();
    while (begin < end) {
      const void* lf = std::memchr(data + begin, '\n', end - begin);
      if (lf == nullptr) break;
      const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - data);
      tester.Test(std::string_view(data + begin, at - begin), out);
      begin = at + 1;
    }
  }
  if (begin < end) tester.Test(std::string_view(buf.data() + begin, end - begin), out);
}

}  // namespace

int main(int argc, char** argv) {
  bool groups = false;
  int i = 1;
  for (; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(a, "-g") == 0) {
      groups = true;
      continue;
    }
    if (a[0] == '-' && a[1] != '\0') {
      std::fprintf(stderr, "veldra-match: unknown option %s (try --help)\n", a);
      return 2;
    }
    break;
  }
  if (i >= argc) {
    std::fputs("veldra-match: no PATTERN given (try --help)\n", stderr);
    return 2;
  }
  PatternCache cache;
  const RegExp& re = cache.Get(argv[i]);
  if (IsLimit(re.CompileStatus()))
    std::fprintf(stderr, "veldra-match: the pattern is over a limit (%s); nothing matches it\n",
                 SearchStatusName(re.CompileStatus()));
  Output out;
  Tester tester(re, groups);
  if (i + 1 < argc) {
    for (int k = i + 1; k < argc; ++k) tester.Test(argv[k], out);
  } else {
    TestInputLines(tester, out);
  }
  out.Flush();
  std::fflush(stdout);
  return 0;
}
