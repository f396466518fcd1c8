/*
 * Gives tests connections to the PostgreSQL fixture for two session kinds, ODBC and libpq, and
 * runs set-up SQL through psql. The base strings come from files in the build tree's pg folder.
 * KindSchema names the schema each kind works in, and the two-argument Psql selects it first, so
 * that set-up creates tables where that kind's sessions look. The escapes functions create a
 * second database and then point the same strings at it.
 */
#include "support/pg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/conn_string.h"
#include "common/db.h"
#include "support/test_env.h"

namespace testpg {

std::string ConnectionString() {
  const std::string conn = testenv::FixtureText(testenv::BinaryDir() + "/pg/conn");
  if (conn.empty())
    ADD_FAILURE() << "the PostgreSQL fixture is not running: run the tests through ctest "
                     "(the postgres_start test starts it)";
  return conn;
}

std::string LibpqConnectionString() {
  const std::string conn = testenv::FixtureText(testenv::BinaryDir() + "/pg/libpq");
  if (conn.empty())
    ADD_FAILURE() << "the PostgreSQL fixture is not running: run the tests through ctest "
                     "(the postgres_start test starts it)";
  return conn;
}

CONN_INFO Connection(int32_t dsType, const std::string& search_path) {
  CONN_INFO info;
  info.dsType = dsType;
  if (dsType == DS_PGSQL) {
    info.connectionString = LibpqConnectionString() + " options='-c search_path=" +
                            (search_path.empty() ? KindSchema(DS_PGSQL) : search_path) + "'";
  } else {
    info.connectionString = ConnectionString();
    // With no path given, the session keeps the server's default one, on which PostgreSQL puts
    // public.
    if (!search_path.empty())
      info.connectionString = connstr::Append(info.connectionString, "ConnSettings", "set search_path to " + search_path);
  }
  return info;
}

std::string KindSchema(int32_t dsType) { return dsType == DS_PGSQL ? "veldra_libpq" : "public"; }

int Psql(const std::string& sql, int32_t dsType) {
  // The set statement and the SQL go through one psql run, hence one session, so the path holds
  // for what follows it.
  return Psql("set search_path to " + KindSchema(dsType) + ";\n" + sql);
}

int32_t KindOf(const std::string& connection_string) {
  // Searching backwards from position 0 can match only there, so this tests the prefix. An empty
  // string counts as ODBC.
  return connection_string.rfind("host=", 0) == 0 ? DS_PGSQL : DS_ODBC;
}

std::vector<int32_t> SessionKinds() { return {DS_ODBC, DS_PGSQL}; }

std::string KindName(int32_t dsType) { return dsType == DS_PGSQL ? "libpq" : "odbc"; }

int Psql(const std::string& sql) {
  const std::string dir = testenv::BinaryDir() + "/pg";
  // The process id keeps programs apart, but calls within one process reuse the name and must not
  // overlap.
  const std::string file = dir + "/psql-input-" + std::to_string(::getpid()) + ".sql";
  {
    // The inner block closes the stream, so the text is written out before psql opens the file.
    std::ofstream out(file);
    out << sql;
  }
  // ON_ERROR_STOP makes psql end with a nonzero status at the first failing statement; otherwise
  // an SQL error in the file would still give 0.
  const std::string cmd = "sh '" + dir + "/psql' -q -v ON_ERROR_STOP=1 -f '" + file + "' >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  std::remove(file.c_str());
  return rc;
}

// PostgreSQL has no "create database if not exists", so the select yields the statement only when
// the name is missing and \gexec runs it. Advisory locks belong to one database, which is why the
// schema step takes another lock after \c.
std::string EscapesConnectionString() {
  std::string conn = ConnectionString();
  const std::string database = "Database=veldra;";
  const size_t at = conn.find(database);
  if (conn.empty() || at == std::string::npos) {
    ADD_FAILURE() << "the fixture's connection string names no database veldra";
    return "";
  }
  // Test programs run side by side: the lock keeps two from making it at once.
  const int rc = Psql(R"(
    select pg_advisory_lock(6107);
    select 'create database veldra_escapes'
      where not exists (select from pg_database where datname = 'veldra_escapes') \gexec
    alter database veldra_escapes set standard_conforming_strings = off;
    select pg_advisory_unlock(6107);
    \c veldra_escapes
    select pg_advisory_lock(6108);
    create schema if not exists veldra_libpq;
    select pg_advisory_unlock(6108);
  )");
  if (rc != 0) {
    ADD_FAILURE() << "cannot make the database veldra_escapes";
    return "";
  }
  conn.replace(at, database.size(), "Database=veldra_escapes;");
  return conn;
}

CONN_INFO EscapesConnection(int32_t dsType) {
  CONN_INFO info;
  info.dsType = dsType;
  // Called for both kinds, since this is what creates the database.
  const std::string odbc = EscapesConnectionString();
  if (dsType != DS_PGSQL) {
    info.connectionString = odbc;
    return info;
  }
  if (odbc.empty()) return info;
  std::string conn = LibpqConnectionString();
  // The trailing blank ends the name, so dbname must not be the last word of the fixture's text.
  const std::string database = "dbname=veldra ";
  const size_t at = conn.find(database);
  if (at == std::string::npos) {
    ADD_FAILURE() << "the fixture's libpq connection string names no database veldra";
    return info;
  }
  conn.replace(at, database.size(), "dbname=veldra_escapes ");
  info.connectionString = conn + " options='-c search_path=" + KindSchema(DS_PGSQL) + "'";
  return info;
}

}  // namespace testpg
