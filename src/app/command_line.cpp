/*
 * Turns the program's arguments into a CommandLine and supplies the help and version texts. Both
 * ReadCommandLine overloads first try the joined arguments as one existing path. Failing that,
 * they feed tokens one by one to a Reader, which fills its cmd, and then call Finish so that an
 * option left without its value is reported. The Reader carries state between tokens: an option
 * that takes a value makes the next token its value, whatever that token looks like. Message
 * routing also depends on order, because Say looks at the console mode set so far.
 */
#include "app/command_line.h"

#include <filesystem>
#include <system_error>

#include "app/console_output.h"
#include "common/log.h"
#include "common/sysreg.h"
#include "common/ui_services.h"

namespace {

// The error_code overload keeps a path that cannot be examined from throwing; it counts as not
// existing. Folders do not count as files either.
bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Removes every double quote at both ends but leaves inner ones alone. The second loop stops at b,
// so a token made of quotes alone gives an empty string.
std::string StripQuotes(const std::string& token) {
  size_t b = 0, e = token.size();
  while (b < e && token[b] == '"') ++b;
  while (e > b && token[e - 1] == '"') --e;
  return token.substr(b, e - b);
}

// One Reader serves one command line. At most one option waits for a value at a time, because the
// next token settles the wait before it could be read as another option.
class Reader {
 public:
  Reader(ConsoleOutput& console, UiServices& ui) : console_(console), ui_(ui) {}

  void Token(const std::string& token) {
    // The waiting checks must come before the switch and option checks: in "--summary -c" the "-c"
    // is the file name and does not turn on console mode.
    if (wantJobs_) {
      wantJobs_ = false;
      ReadJobs(token);
      return;
    }
    if (wantFile_) {
      *wantFile_ = StripQuotes(token);
      wantFile_ = nullptr;
      return;
    }
    // The test is on the raw token, so a switch inside quotes is not a switch and goes on to be
    // read as a path.
    if (token.size() == 2 && (token[0] == '-' || token[0] == '/')) {
      switch (token[1]) {
        case 'c': cmd.consoleMode = 1; break;
        case 'q': cmd.quit = 1; break;
        case 'r': cmd.clearing = 1; break;
        case 'v': cmd.verification = 1; break;
        default: break;  // unknown switches are ignored silently
      }
      return;
    }
    const std::string path = StripQuotes(token);
    if (path.compare(0, 2, "--") == 0) {
      if (path == "--help") {
        cmd.help = true;
      } else if (path == "--version") {
        cmd.version = true;
      } else if (path == "--fail-on-hits") {
        cmd.failOnHits = true;
      } else if (path == "--all-or-nothing") {
        cmd.allOrNothing = true;
      } else if (path == "--quiet") {
        cmd.quiet = true;
      } else if (path == "--check") {
        // A check is a console job: what follows is reported on the console.
        cmd.check = true;
        // Set at once rather than after the last token, so messages about later tokens already go
        // to the console.
        cmd.consoleMode = 1;
      } else if (path == "--project-report") {
        // Points into this Reader's own cmd, so the Reader must stay in place until the value
        // arrives or Finish clears the pointer.
        wantFile_ = &cmd.projectReport;
        reportToken_ = token;
      } else if (path == "--summary") {
        wantFile_ = &cmd.summaryFile;
        reportToken_ = token;
      } else if (path == "--jobs") {
        wantJobs_ = true;
        reportToken_ = token;
      } else if (path == "--junit") {
        wantFile_ = &cmd.junitFile;
        reportToken_ = token;
      } else {
        Unrecognized(token);
      }
      return;
    }
    if (IsExistingFile(path)) {
      cmd.startProject = path;
    } else {
      // Only the last missing path is kept, and it does not clear a start project found earlier;
      // both fields can be set together.
      cmd.missingProject = path;
      Unrecognized(token);
    }
  }

  // The end of the line: an option still waiting for its value.
  void Finish() {
    // Here the message names the option itself, since there is no value to show; ReadJobs names
    // the refused value instead.
    if (wantJobs_) {
      wantJobs_ = false;
      Say(JobsText(reportToken_));
      return;
    }
    if (!wantFile_) return;
    // The field was never written, so it keeps its empty default, which means that the option was
    // not given.
    wantFile_ = nullptr;
    Unrecognized(reportToken_);
  }

  CommandLine cmd;

 private:
  void Unrecognized(const std::string& token) {
    Say("Unrecognized parameter or project file not found [" + token + "]");
  }

  // The upper limit comes from kMaxJobs, while UsageText spells out its range as plain text; a
  // change of the limit must be made there too.
  static std::string JobsText(const std::string& token) {
    return "--jobs takes a number of workers from 1 to " + std::to_string(kMaxJobs) + " [" + token +
           "]";
  }

  // The value of "--jobs": digits only, 1 to kMaxJobs.
  void ReadJobs(const std::string& token) {
    const std::string text = StripQuotes(token);
    // At most three digits: a longer number is out of range anyway, and is
    // never read (it could overflow).
    int32_t n = 0;
    // Three digits give at most 999, which fits easily in n. "12" runs through 1 to 12; "007" is
    // accepted as 7; "-4" and "4x" stop at the first character that is no digit.
    bool ok = !text.empty() && text.size() <= 3;
    for (size_t i = 0; ok && i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') ok = false;
      else n = n * 10 + (text[i] - '0');
    }
    // A refused value leaves cmd.jobs as it was: 0, or the number from an earlier valid "--jobs".
    if (ok && n >= 1 && n <= kMaxJobs) {
      cmd.jobs = n;
      return;
    }
    Say(JobsText(token));
  }

  // The target depends on what was read before: "-c gone.vdp" reports on the console, "gone.vdp
  // -c" in a message box.
  void Say(const std::string& text) {
    if (cmd.consoleMode != 0) {
      console_.Write(text, true);
    } else {
      ui_.Message(text, "Warning!", MsgIcon::kError, MsgButtons::kOk);
    }
  }

  ConsoleOutput& console_;
  UiServices& ui_;
  // The field of an option that waits for its FILE, and that option's token.
  std::string* wantFile_ = nullptr;
  bool wantJobs_ = false;  // "--jobs" waits for its number
  std::string reportToken_;
};

}  // namespace

std::string JoinArguments(const std::vector<std::string>& args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += ' ';
    line += args[i];
  }
  return line;
}

CommandLine ReadCommandLine(const std::string& line, ConsoleOutput& console, UiServices& ui) {
  Reader reader(console, ui);
  if (line.empty()) return reader.cmd;
  // Options are never paths, not even as the whole line.
  if (line.compare(0, 2, "--") != 0 && IsExistingFile(line)) {
    // The whole line is the path, so no token is read and every switch keeps its default.
    reader.cmd.startProject = line;
    return reader.cmd;
  }
  std::string token;
  // While this is on, blanks are part of the token. A quote that is never closed therefore takes
  // the rest of the line into one token.
  bool quoted = false;
  bool collecting = false;
  for (char c : line) {
    if (c == ' ' && !quoted) {
      // Without this flag, leading or repeated blanks would hand empty tokens to the Reader, and a
      // waiting option would take one as its value.
      if (collecting) reader.Token(token);
      token.clear();
      collecting = false;
      continue;
    }
    // The quote is also added to the token, so messages can show it as typed; StripQuotes removes
    // it where a path or value is needed.
    if (c == '"') quoted = !quoted;
    token += c;
    collecting = true;
  }
  // The last token has no blank after it to end it, so it is handed over here, before Finish
  // decides whether a value is lacking.
  if (collecting) reader.Token(token);
  reader.Finish();
  return reader.cmd;
}

CommandLine ReadCommandLine(const std::vector<std::string>& args, ConsoleOutput& console,
                            UiServices& ui) {
  Reader reader(console, ui);
  // The joined line serves only the test for an unquoted path with blanks: "my" and "data.vdp"
  // become "my data.vdp". Otherwise the arguments are read separately, which keeps blanks inside
  // one argument.
  const std::string line = JoinArguments(args);
  if (line.empty()) return reader.cmd;
  if (line.compare(0, 2, "--") != 0 && IsExistingFile(line)) {
    reader.cmd.startProject = line;
    return reader.cmd;
  }
  // An empty argument is skipped, so it cannot serve as the value of a waiting option; the next
  // non-empty one does.
  for (const std::string& arg : args)
    if (!arg.empty()) reader.Token(arg);
  reader.Finish();
  return reader.cmd;
}

std::string UsageText() {
  return "Usage: veldra [-c] [-q] [-r] [-v] [--fail-on-hits] [--all-or-nothing]\n"
         "                     [--quiet] [--jobs N] [--project-report FILE]\n"
         "                     [--summary FILE.json] [--junit FILE.xml] [PROJECT.vdp]\n"
         "       veldra --check PROJECT.vdp\n"
         "       veldra --help | --version\n"
         "\n"
         "Checks and cleans the data in database tables with the rules of a project.\n"
         "\n"
         "Switches (\"/\" may stand for \"-\"):\n"
         "  -c   console run: no window; load the project, run it, print the result\n"
         "  -r   run the cleaning rules of the project (in the window: once it is up)\n"
         "  -v   run the verification rules of the project (after the cleaning rules)\n"
         "  -q   close the window after a run started by -r or -v\n"
         "\n"
         "Options:\n"
         "  --fail-on-hits           with -c: wrong rows found by the verification give\n"
         "                           exit status 1\n"
         "  --all-or-nothing         with -c: a refused statement rolls back the whole\n"
         "                           cleaning\n"
         "  --quiet                  with -c: no progress and no summary lines (errors\n"
         "                           still print)\n"
         "  --jobs N                 with -c: read the tables on up to N workers, each\n"
         "                           with its own session (1 to 64; default: the\n"
         "                           setting Jobs, the number of cores up to 8); the\n"
         "                           results are the same as with one\n"
         "  --check PROJECT.vdp      check the project against its database without\n"
         "                           running it: one line per problem; exit status 0\n"
         "                           when there is none, else 2\n"
         "  --project-report FILE    with -c: write the project report (the rules) to\n"
         "                           FILE (HTML)\n"
         "  --summary FILE.json      with -c: write a summary of the run in JSON (also\n"
         "                           when it fails)\n"
         "  --junit FILE.xml         with -c: write the run as JUnit XML, one test case\n"
         "                           per rule (also when it fails)\n"
         "\n"
         "Exit status of a console run: 0 done, nothing failed; 1 wrong rows found\n"
         "(--fail-on-hits); 2 something could not be done (the message says what);\n"
         "130 / 143 stopped by SIGINT / SIGTERM (an open execution is rolled back).\n"
         "\n"
         "PROJECT.vdp   the project file to open; without one, the last project\n"
         "              (when the setting LoadLastFile is on). A path with blanks\n"
         "              may be quoted. A console run whose project file does not\n"
         "              exist runs nothing.\n"
         "\n"
         "Files:\n"
         "  settings  " + CSysReg::DefaultSettingsPath() + "\n"
         "  log       " + CLog::DefaultPath() + " (or the setting LogFilePath)\n";
}

std::string VersionText() { return "veldra " + CLog::Version() + "\n"; }
