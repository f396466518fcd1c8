// veldra-match: tests a pattern the way a "Match regular expression" rule
// does, against subjects given as arguments or read from standard input.
// Output: one line per subject, "1" or "0", a tab, the subject; with -g the
// groups follow. Other programs drive this tool, so the output form is fixed.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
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

// Searches one subject from its start and writes its line. The number counts subjects from 1 and
// appears only in the note about a limit.
void Print(const RegExp& re, MatchState& state, const std::string& subject, bool groups, long number) {
  MatchOutcome out;
  const SearchStatus st = re.Search(subject, 0, state, &out);
  std::string line = out.Matched() ? "1\t" : "0\t";
  line += subject;
  if (groups) {
    // The number of fields depends on the pattern alone, so lines keep the same shape whether or
    // not they match. For (a)|(b) and the subject "b" the fields are b, -, b.
    const int32_t highest = re.HighestGroup();
    for (int32_t n = 0; n <= highest; ++n) {
      line += '\t';
      if (out.Matched() && out.TookPart(n))
        line.append(subject, out.Start(n), out.End(n) - out.Start(n));
      else
        line += '-';
    }
  }
  line += '\n';
  // Written by length, so a zero byte in a subject read from standard input doesn't cut the line
  // short.
  std::fwrite(line.data(), 1, line.size(), stdout);
  if (IsLimit(st))
    std::fprintf(stderr, "veldra-match: subject %ld: %s; counted as no match\n", number, SearchStatusName(st));
}

}  // namespace

// Options come first, then the pattern, then the subjects. The first argument that isn't an option
// ends the loop, so a -g after the pattern is a subject.
int main(int argc, char** argv) {
  bool groups = false;
  int i = 1;
  for (; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--") == 0) {
      // Steps past the "--" so that i stands on the pattern, even one that begins with -.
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
    // A lone "-" is not an option and is taken as the pattern.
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
  // The run goes on after this note: each subject still gets its line, and the exit status stays
  // 0.
  if (IsLimit(re.CompileStatus()))
    std::fprintf(stderr, "veldra-match: the pattern is over a limit (%s); nothing matches it\n",
                 SearchStatusName(re.CompileStatus()));
  MatchState state;
  long number = 0;
  // Standard input is read only when no subject was given as an argument.
  if (i + 1 < argc) {
    for (int k = i + 1; k < argc; ++k) Print(re, state, argv[k], groups, ++number);
  } else {
    // getline drops the line feed but keeps a carriage return, which then counts as part of the
    // subject.
    std::string line;
    while (std::getline(std::cin, line)) Print(re, state, line, groups, ++number);
  }
  std::fflush(stdout);
  return 0;
}
