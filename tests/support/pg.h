#pragma once
// Access to the PostgreSQL server that the "postgres" test fixture starts
// (scripts/pg-server). Only *_pg_test programs, which require the fixture,
// call these.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/conn_info.h"

namespace testpg {

// The ODBC connection string of the fixture's database, through the psqlODBC
// ANSI driver. Fails the current test (and returns "") when the fixture has
// not been started: PostgreSQL tests never skip.
std::string ConnectionString();

// The libpq connection string of the same database, for the native
// session (dsType 2): "host=... port=... dbname=veldra user=veldra
// passfile=...", the password in the fixture's password file only. Fails
// the current test (and returns "") when the fixture has not been started.
std::string LibpqConnectionString();

// The fixture's database as a connection description of session kind
// `dsType` (DS_ODBC or DS_PGSQL), with `search_path` first on the search
// path of its sessions. An empty `search_path` is the kind's own schema:
// public for ODBC, KindSchema(DS_PGSQL) for the native session, so that a
// test run over both kinds at once has a set of tables for each.
CONN_INFO Connection(int32_t dsType, const std::string& search_path = "");

// The schema of a kind's tests ("public", "veldra_libpq"; the fixture makes
// the second one in both of its databases).
std::string KindSchema(int32_t dsType);

// Psql in the kind's schema.
int Psql(const std::string& sql, int32_t dsType);

// The session kinds that reach the fixture, for tests that run over both.
std::vector<int32_t> SessionKinds();
// The kind of a connection string that Connection or EscapesConnection
// gave: DS_PGSQL for libpq's text, DS_ODBC otherwise.
int32_t KindOf(const std::string& connection_string);

// "odbc" or "libpq", for test names.
std::string KindName(int32_t dsType);

// The connection string of a second database on the fixture's server whose
// sessions start with standard_conforming_strings off (backslashes escape in
// plain literals). Made on first use; fails the current test (and returns
// "") when it cannot be made. EscapesConnection: the same as a description
// of session kind `dsType`.
std::string EscapesConnectionString();
CONN_INFO EscapesConnection(int32_t dsType);

// Runs SQL through the psql client against the fixture's database, for test
// set-up that does not go through the code under test. Returns psql's exit
// status (0 on success).
int Psql(const std::string& sql);

// A test that runs once per session kind reaching the fixture (ODBC and the
// native session), each in its kind's schema: instantiate it with
// INSTANTIATE_TEST_SUITE_P(Kinds, Suite, testing::ValuesIn(testpg::SessionKinds()),
// testpg::KindLabel).
class KindTest : public ::testing::TestWithParam<int32_t> {
 protected:
  int32_t Kind() const { return GetParam(); }
  // The kind's connection string to the fixture's database.
  std::string Conn() const { return Connection(GetParam()).connectionString; }
  // The same for the database that reads backslash escapes.
  std::string EscapesConn() const { return EscapesConnection(GetParam()).connectionString; }
  // Set-up SQL in the kind's schema.
  int Psql(const std::string& sql) const { return testpg::Psql(sql, GetParam()); }
};

inline std::string KindLabel(const ::testing::TestParamInfo<int32_t>& p) { return KindName(p.param); }

}  // namespace testpg
