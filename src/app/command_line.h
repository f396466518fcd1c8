#pragma once
// The command-line reader.
//
//   veldra [-c] [-q] [-r] [-v] [PROJECT.vdp]   ("/" may stand for "-")
//   veldra --help | --version
//   veldra --check PROJECT.vdp
//   veldra -c --project-report FILE PROJECT.vdp
//   veldra -c -v --summary FILE.json --junit FILE.xml PROJECT.vdp
//   veldra -c -v --jobs N PROJECT.vdp
//
// The command line is the arguments joined by single blanks. When that whole
// line names an existing file it is the start project (so an unquoted path
// with blanks works). Otherwise it is cut into tokens at blanks outside
// double quotes; a quote toggles quoting and stays in the token. Each token:
//   - exactly two characters, "-" or "/" and a letter: a switch. "c" console
//     mode, "q" close the window after a run, "r" run the cleaning rules,
//     "v" run the verification rules; any other letter (upper case too) is
//     ignored without a message;
//   - starting with "--" once its surrounding quotes are removed: a long
//     option, never a path: "--help", "--version", "--fail-on-hits",
//     "--all-or-nothing", "--quiet", "--check" (which also sets console
//     mode), and "--project-report", "--summary" and "--junit", which take
//     the next token as their FILE (quotes removed; it need not exist); any
//     other gets the message below, as does one of these three at the end
//     of the line; "--jobs" takes the next token as its number N (1 to
//     kMaxJobs): another token (or none) gets "--jobs takes a number of
//     workers from 1 to 64 [TOKEN]" the same way, and the option is not
//     taken;
//   - anything else: a project path, once every leading and trailing double
//     quote is removed. An existing file becomes the start project (a later
//     one replaces an earlier one); otherwise "Unrecognized parameter or
//     project file not found [TOKEN]" (the token as read, quotes included)
//     goes to the console when console mode is already set, else to a
//     message box ("Warning!", error icon), and the path is kept as the
//     missing project.

#include <cstdint>
#include <string>
#include <vector>

#include "app/program_settings.h"

class ConsoleOutput;
class UiServices;

struct CommandLine {
  int32_t consoleMode = 0;   // "c"
  int32_t quit = 0;          // "q"
  int32_t clearing = 0;      // "r"
  int32_t verification = 0;  // "v"
  std::string startProject;  // "" when none
  // The last project path that names no existing file ("" when every path
  // named one). A run must not replace it by another project.
  std::string missingProject;
  bool help = false;         // "--help"
  bool version = false;      // "--version"
  bool check = false;        // "--check": check the project, run nothing
  std::string projectReport; // "--project-report FILE"; "" when not given
  std::string summaryFile;   // "--summary FILE": the JSON summary; "" when not given
  std::string junitFile;     // "--junit FILE": the JUnit XML; "" when not given
  // "--fail-on-hits": a verification run that finds wrong rows gives the
  // result code 1.
  bool failOnHits = false;
  // "--all-or-nothing": a refused statement rolls back the whole execution
  // of a cleaning run (as the setting AllOrNothing does).
  bool allOrNothing = false;
  // "--quiet": a console run prints no progress and no summary lines (its
  // failures still go to standard error).
  bool quiet = false;
  // "--jobs N": the most worker threads a console run reads its tables on,
  // 1 to kMaxJobs; 0 when not given (the setting Jobs decides).
  int32_t jobs = 0;
};

// The most workers "--jobs" and the setting Jobs may ask for.
inline constexpr int32_t kMaxJobs = setting::kMaxJobs;

// The arguments after the program name, joined by single blanks.
std::string JoinArguments(const std::vector<std::string>& args);

// Reads `line`. Messages go to `console` or `ui` as described above; both
// are borrowed for the call.
CommandLine ReadCommandLine(const std::string& line, ConsoleOutput& console, UiServices& ui);

// The same for the program's arguments as the shell split them: when all of
// them joined by blanks name an existing file, that is the start project;
// otherwise each argument is one token (the shell has already taken its
// quotes away, so a quoted path with blanks stays one token), read by the
// rules above. This is what the program uses.
CommandLine ReadCommandLine(const std::vector<std::string>& args, ConsoleOutput& console,
                            UiServices& ui);

// The text of "--help": the switches, the project argument and the files the
// program uses (with their paths on this system).
std::string UsageText();

// The text of "--version".
std::string VersionText();
