#pragma once
// Access to the PostgreSQL server that the "postgres" test fixture starts
// (scripts/pg-server). Only *_pg_test programs, which require the fixture,
// call these.

#include <string>

namespace testpg {

// The ODBC connection string of the fixture's database, through the psqlODBC
// ANSI driver. Fails the current test (and returns "") when the fixture has
// not been started: PostgreSQL tests never skip.
std::string ConnectionString();

// The connection string of a second database on the fixture's server whose
// sessions start with standard_conforming_strings off (backslashes escape in
// plain literals). Made on first use; fails the current test (and returns
// "") when it cannot be made.
std::string EscapesConnectionString();

// Runs SQL through the psql client against the fixture's database, for test
// set-up that does not go through the code under test. Returns psql's exit
// status (0 on success).
int Psql(const std::string& sql);

}  // namespace testpg
