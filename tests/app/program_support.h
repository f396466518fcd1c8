#pragma once
// Runs bin/veldra itself, as a user or a scheduled job does, for the tests
// of the program as a whole.

#include <string>
#include <vector>

#include "support/temp_dir.h"

struct Outcome {
  std::string out, err;
  int status = -1;
};

// Runs SQL on a SQLite file outside the code under test; returns the first
// column of the last row ("" when none).
std::string Sql(const std::string& db, const std::string& sql);

// `s` quoted for the shell.
std::string ShellQuote(const std::string& s);

// Runs bin/veldra with `args`, with the settings and the log in `home`
// (home/config, home/state), standard output and error captured.
Outcome Veldra(const std::vector<std::string>& args, const TempDir& home);

// Starts bin/veldra as Veldra does, without waiting: its process id (-1 when
// it could not start). FinishVeldra waits for it and gives what it ended with
// (status -1 when it did not exit by itself: a signal ended it).
int StartVeldra(const std::vector<std::string>& args, const TempDir& home);
Outcome FinishVeldra(int pid, const TempDir& home);

// `err` without the runs' summary lines (those starting "verification: " or
// "cleaning: "): the failures a run told, for tests of what went wrong.
std::string ErrorLines(const std::string& err);

// Runs bin/veldra as Veldra does, but with a pseudo-terminal as its standard
// input, output and error (forkpty): `out` is everything the terminal
// received, both streams in the order written ("\n" arrives as "\r\n");
// `err` stays empty.
Outcome VeldraOnTerminal(const std::vector<std::string>& args, const TempDir& home);
