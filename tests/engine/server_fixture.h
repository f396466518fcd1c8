#pragma once
// The database servers of the test fixtures ("postgres" and "mariadb"), as
// one parameter for tests that run the same cases on each. Only the database
// server test programs, which require both fixtures, use these.

#include <cstdint>
#include <ostream>
#include <string>

namespace testdb {

struct Server {
  // For test names: "PostgreSQL", "PostgreSQLNative", "MariaDB".
  const char* name;
  // The connection string of the fixture's database, for a session of
  // kind dsType.
  std::string (*connection)();
  // Runs set-up SQL (several statements) through the server's own client,
  // without the code under test. The SQL is written the standard way:
  // apostrophes doubled in literals and backslashes plain, "..." names, ||
  // concatenation (the MariaDB client session is set to read it so).
  // Returns the client's exit status (0 on success).
  int (*setup)(const std::string& sql);
  // The identifier quote the session uses.
  const char* quote;
  // A DateConversion setting that turns the text '%s' (YYYY-MM-DD) into a
  // date.
  const char* dateConversion;
  // Statements that take and give back a lock of the server, named by the
  // number in them (%d), for set-up that test programs running side by side
  // must not do at once.
  const char* lockFormat;
  const char* unlockFormat;
  // An insert that skips rows whose key is there already: the text before
  // the table name and the text after the values.
  const char* insertSkipping;
  const char* insertSkippingEnd;
  // The session kind: ODBC, or the native PostgreSQL session (whose tests
  // work in a schema of their own, testpg::KindSchema).
  int32_t dsType = 1;

  friend void PrintTo(const Server& s, std::ostream* os) { *os << s.name; }
};

const Server& Postgres();
// PostgreSQL through the native session (dsType 2).
const Server& PostgresNative();
const Server& MariaDb();

// `sql` run by `server`'s setup under the lock numbered `lock`.
int SetupLocked(const Server& server, int lock, const std::string& sql);

// The first column of each row of `sql`, each row's columns joined with
// ':' (NULL as "-"), rows joined with `separator`, read through a session
// of its own on `server` (of its kind); "<error: ...>" when the query fails.
std::string Joined(const Server& server, const std::string& sql, const std::string& separator = ",");

}  // namespace testdb
