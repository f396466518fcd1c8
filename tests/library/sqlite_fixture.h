#pragma once
// Small SQLite files for the library tests, written with SQLite itself so
// that the code under test reads real database files.

#include <string>
#include <vector>

// Runs `sql` (any number of statements) on the database file `path`,
// creating the file when needed. Fails the current test on an error.
void SqliteExec(const std::string& path, const std::string& sql);

// Log entries (one a line) that contain `needle`.
std::vector<std::string> LogLinesWith(const std::string& log_text, const std::string& needle);
