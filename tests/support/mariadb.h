#pragma once
// Access to the MariaDB server that the "mariadb" test fixture starts
// (scripts/mariadb-server). Only the database server test programs, which
// require the fixture, call these.

#include <string>

namespace testmy {

// The ODBC connection string of the fixture's database "veldra", through
// MariaDB Connector/ODBC. Fails the current test (and returns "") when the
// fixture has not been started: MariaDB tests never skip.
std::string ConnectionString();

// The same connection string with database `database` instead of "veldra".
std::string ConnectionStringFor(const std::string& database);

// Runs SQL through the mariadb client against database `database` of the
// fixture (default "veldra"), for test set-up that does not go through the
// code under test. Returns the client's exit status (0 on success).
int Sql(const std::string& sql, const std::string& database = "veldra");

// The client's tab-separated output of `sql` (no column names; values raw,
// NULL as "NULL"), trailing newlines removed; the error text when it fails.
std::string SqlOutput(const std::string& sql, const std::string& database = "veldra");

}  // namespace testmy
