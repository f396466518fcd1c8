/*
 * Supplies one constant record for each way to reach a server, and two helpers that work through
 * any such record. Set-up SQL goes through the server's own client, while results are read back
 * through a CDB session of the record's dsType. The two PostgreSQL records share their lock and
 * dialect texts.
 */
#include "server_fixture.h"

#include <memory>
#include <string>

#include "common/db.h"
#include "support/mariadb.h"
#include "support/pg.h"

namespace testdb {
namespace {

int MariaDbSetup(const std::string& sql) {
  // The flags are added to the present sql_mode, not put in its place, and must precede the SQL in
  // the same client session.
  return testmy::Sql("set session sql_mode = concat(@@sql_mode, ',ANSI_QUOTES,NO_BACKSLASH_ESCAPES,PIPES_AS_CONCAT');\n" +
                     sql);
}

std::string NativeConnection() { return testpg::Connection(DS_PGSQL).connectionString; }
int NativeSetup(const std::string& sql) { return testpg::Psql(sql, DS_PGSQL); }

}  // namespace

const Server& PostgresNative() {
  static const Server s{"PostgreSQLNative", NativeConnection, NativeSetup, "\"", "to_date('%s','YYYY-MM-DD')",
                        "select pg_advisory_lock(%d);", "select pg_advisory_unlock(%d);", "insert into",
                        " on conflict do nothing", DS_PGSQL};
  return s;
}

const Server& Postgres() {
  static const Server s{"PostgreSQL", testpg::ConnectionString, testpg::Psql, "\"", "to_date('%s','YYYY-MM-DD')",
                        "select pg_advisory_lock(%d);", "select pg_advisory_unlock(%d);", "insert into",
                        " on conflict do nothing"};
  return s;
}

const Server& MariaDb() {
  static const Server s{"MariaDB", testmy::ConnectionString, MariaDbSetup, "`", "str_to_date('%s','%Y-%m-%d')",
                        "select get_lock('veldra_%d', 120);", "select release_lock('veldra_%d');",
                        "insert ignore into", ""};
  return s;
}

int SetupLocked(const Server& server, int lock, const std::string& sql) {
  auto fill = [lock](std::string text) {
    // Only the first %d is filled, and it must be there: otherwise find gives npos and replace
    // throws.
    text.replace(text.find("%d"), 2, std::to_string(lock));
    return text;
  };
  // Both servers tie these locks to a session, so taking and releasing one must share a single
  // client call.
  return server.setup(fill(server.lockFormat) + "\n" + sql + "\n" + fill(server.unlockFormat));
}

std::string Joined(const Server& server, const std::string& sql, const std::string& separator) {
  std::unique_ptr<CDB> db = CDB::newDB(server.dsType);
  CONN_INFO info;
  info.dsType = server.dsType;
  info.mode = 1;
  info.connectionString = server.connection();
  if (!CDB::isOK(db->Connect(info))) return "<error: " + db->LastError + ">";
  if (!CDB::isOK(db->Execute(sql, 0))) return "<error: " + db->LastError + ">";
  int32_t columns = 0;
  db->NumResultColumns(columns, 0);
  std::string out, text;
  // A flag, because out may still be empty after a first row of empty text.
  bool first = true;
  while (CDB::isOK(db->Fetch(0))) {
    if (!first) out += separator;
    first = false;
    for (int32_t c = 1; c <= columns; ++c) {
      int32_t length = 0;
      db->GetData(c, text, length, 0, 0);
      if (c > 1) out += ':';
      // A length of -1 marks NULL: the row (1, NULL) reads "1:-", the row (1, '') reads "1:".
      out += length == -1 ? "-" : text;
    }
  }
  return out;
}

}  // namespace testdb
