// The sessions against the PostgreSQL fixture: the checks every kind passes,
// through unixODBC and the psqlODBC ANSI driver and through the native libpq
// session; then what only a server shows to the ODBC session (bad drivers, a
// server that is down, a lost connection, big scans). The native session's
// own cases are in db_pgsql_pg_test.cpp.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "common/conn_string.h"
#include "common/db.h"
#include "common/sessions.h"
#include "db_checks_support.h"
#include "support/pg.h"
#include "support/test_env.h"

namespace {

constexpr DbStatus kOk = DbStatus::kOk;
constexpr DbStatus kError = DbStatus::kError;

CONN_INFO OdbcInfo(const std::string& connection_string) {
  CONN_INFO info;
  info.dsType = DS_ODBC;
  info.connectionString = connection_string;
  return info;
}

// Runs SQL through psql and returns its unaligned output, without the
// session under test.
std::string PsqlOutput(const std::string& sql) {
  const std::string dir = testenv::BinaryDir() + "/pg";
  static std::atomic<int> counter{0};
  const std::string file = dir + "/q-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".sql";
  {
    std::ofstream out(file);
    out << sql;
  }
  const std::string cmd = "sh '" + dir + "/psql' -q -A -t -v ON_ERROR_STOP=1 -f '" + file + "' 2>&1";
  std::string output;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    ::pclose(p);
  }
  std::remove(file.c_str());
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// Each test gets a schema of its own (tests run in parallel on one
// database); the connection puts it first on the search path and names it as
// the owner.
class PgTarget : public DbTarget {
 public:
  explicit PgTarget(int32_t kind = DS_ODBC) : kind_(kind) {
    static std::atomic<int> counter{0};
    schema_ = "vt_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  }
  ~PgTarget() override { testpg::Psql("drop schema if exists " + schema_ + " cascade"); }
  std::string Name() const override { return "PostgreSQL"; }
  CONN_INFO Fresh() override {
    EXPECT_EQ(testpg::Psql("create schema " + schema_), 0);
    CONN_INFO info = testpg::Connection(kind_, schema_);
    info.owner = schema_;
    return info;
  }
  bool Setup(const std::string& sql) override {
    return testpg::Psql("set search_path to " + schema_ + ";\n" + sql) == 0;
  }
  std::string Query(const std::string& sql) override {
    return PsqlOutput("set search_path to " + schema_ + ";\n" + sql);
  }
  std::vector<std::pair<std::string, int32_t>> TypeCases() const override {
    return {{"int4", 4},       {"int2", 5},         {"int8", -5},      {"float8", 6},    {"float4", 7},
            {"numeric(10,2)", 2}, {"text", -1},     {"varchar(20)", 12}, {"char(3)", 1}, {"bool", 12},
            {"date", 9},       {"timestamp", 11},   {"time", 10},      {"bytea", -4},    {"uuid", 1}};
  }
  std::string BinaryType() const override { return "bytea"; }
  std::string LongTextType() const override { return "text"; }
  const std::string& schema() const { return schema_; }

 private:
  int32_t kind_;
  std::string schema_;
};

INSTANTIATE_TEST_SUITE_P(PostgreSQL, DbChecks,
                         ::testing::Values(DbTargetParam{"pg", [] { return std::make_unique<PgTarget>(DS_ODBC); }},
                                           DbTargetParam{"libpq",
                                                         [] { return std::make_unique<PgTarget>(DS_PGSQL); }}),
                         DbTargetLabel);

// A TCP port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

std::string WithPort(const std::string& conn, int port) {
  std::string out;
  for (const connstr::Attribute& a : connstr::Parse(conn)) {
    if (!out.empty()) out += ';';
    if (a.key == "Port")
      out += "Port=" + std::to_string(port);
    else
      out.append(conn, a.begin, a.end - a.begin);
  }
  return out;
}

TEST(DbOdbcPgTest, DialectAndItsStringSettingAsTheServerReportsThem) {
  auto db = CDB::newDB(DS_ODBC);
  ASSERT_EQ(db->Connect(OdbcInfo(testpg::ConnectionString())), kOk) << db->LastError;
  EXPECT_EQ(db->Dialect().kind, SqlDialect::kPostgres);
  EXPECT_FALSE(db->Dialect().backslashEscapes);
  // A database whose sessions read backslash escapes in plain literals.
  const std::string escapes = testpg::EscapesConnectionString();
  ASSERT_FALSE(escapes.empty());
  for (const bool streaming : {true, false}) {
    auto off = CDB::newDB(DS_ODBC);
    off->SetStreaming(streaming);
    ASSERT_EQ(off->Connect(OdbcInfo(escapes)), kOk) << off->LastError;
    EXPECT_EQ(off->Dialect().kind, SqlDialect::kPostgres);
    EXPECT_TRUE(off->Dialect().backslashEscapes) << "streaming " << streaming;
    // The server reads them so: '\'' is one apostrophe.
    ASSERT_EQ(off->Execute("select length('a\\'b')", 0), kOk) << off->LastError;
    ASSERT_EQ(off->Fetch(0), kOk);
    std::string text;
    int32_t len = 0;
    off->GetData(1, text, len, 0, 0);
    EXPECT_EQ(text, "3");
    EXPECT_TRUE(off->LastError.empty()) << off->LastError;
  }
}

TEST(DbOdbcPgTest, BoundValuesOfEveryClass) {
  PgTarget target;
  auto db = CDB::newDB(DS_ODBC);
  ASSERT_EQ(db->Connect(target.Fresh()), kOk) << db->LastError;
  ASSERT_TRUE(target.Setup("create table bv (id integer primary key, n numeric(20,4), f float8,"
                           " t text, b bytea);"));
  auto param = [](DbValueClass cls, std::string text, int64_t integer = 0, double real = 0) {
    DbParam p;
    p.cls = cls;
    p.text = std::move(text);
    p.integer = integer;
    p.real = real;
    return p;
  };
  const std::string insert = "insert into bv values (?, ?, ?, ?, ?)";
  // Numbers go as their text; a blob as its bytes, a NUL among them.
  ASSERT_EQ(db->ExecuteBound(insert,
                             {param(DbValueClass::kInteger, "1", 1), param(DbValueClass::kText, "2.5"),
                              param(DbValueClass::kReal, "0.30000000000000004", 0, 0.1 + 0.2),
                              param(DbValueClass::kText, "it's \\' --"),
                              param(DbValueClass::kBlob, std::string("\x00\xff'", 3))},
                             0),
            kOk)
      << db->LastError;
  ASSERT_EQ(db->ExecuteBound(insert,
                             {param(DbValueClass::kText, "2"), param(DbValueClass::kNull, ""),
                              param(DbValueClass::kNull, ""), param(DbValueClass::kText, ""),
                              param(DbValueClass::kBlob, "")},
                             0),
            kOk)
      << db->LastError;
  EXPECT_EQ(target.Query("select string_agg(concat_ws('|', id, coalesce(n::text, 'null'),"
                         " coalesce(f::text, 'null'), t, encode(b, 'hex')), ',' order by id) from bv"),
            "1|2.5000|0.30000000000000004|it's \\' --|00ff27,2|null|null||");
  // The same text again, with other values; and a marker count that differs.
  ASSERT_EQ(db->ExecuteBound("delete from bv where id = ? and t = ?",
                             {param(DbValueClass::kInteger, "1", 1), param(DbValueClass::kText, "it's \\' --")}, 0),
            kOk)
      << db->LastError;
  EXPECT_EQ(db->ExecuteBound("delete from bv where id = ?", {}, 0), DbStatus::kError);
  EXPECT_EQ(target.Query("select string_agg(id::text, ',') from bv"), "2");
}

TEST(DbOdbcPgTest, BadConnectionsGetAClearLastError) {
  const std::string good = testpg::ConnectionString();
  const std::string password = connstr::Passwords(good).at(0);
  std::string wrong_password = connstr::StripPasswords(good) + ";PWD=not-the-" + password;
  // The same through the libpq options that the driver passes on.
  std::string wrong_pqopt = connstr::StripPasswords(good) + ";pqopt={password=not-the-" + password + "}";
  struct Case {
    std::string connection;
    std::string message;  // part of LastError
  } cases[] = {
      {"DRIVER={No Such Driver};Server=127.0.0.1", "Can't open lib 'No Such Driver'"},
      {"DSN=no_such_dsn", "SQLSTATE IM002"},
      {WithPort(good, ClosedPort()), "SQLSTATE 08001"},
      {wrong_password, "password authentication failed"},
      {wrong_pqopt, "password authentication failed"},
      {"", "No connection string given"},
      {"DRIVER={PostgreSQL ANSI", "Cannot connect"},
      {std::string(40000, 'x'), "too long"},
  };
  for (const Case& c : cases) {
    auto db = CDB::newDB(DS_ODBC);
    EXPECT_EQ(db->Connect(OdbcInfo(c.connection)), kError) << c.connection.substr(0, 80);
    EXPECT_EQ(db->Connected, 0);
    EXPECT_NE(db->LastError.find(c.message), std::string::npos) << db->LastError;
    EXPECT_EQ(db->LastError.find(password), std::string::npos) << db->LastError;
    EXPECT_EQ(db->ConInfo(1, 1).find(password), std::string::npos);
    EXPECT_EQ(db->Execute("select 1", 0), kError);
  }
}

TEST(DbOdbcPgTest, ConnectsThroughDriverAndDsnWithoutShowingPasswords) {
  const std::string conn = testpg::ConnectionString();
  const std::string password = connstr::Passwords(conn).at(0);
  // The password among the libpq options instead of PWD.
  const std::string pqopt = connstr::StripPasswords(conn) + ";pqopt={password=" + password + "}";
  for (const std::string& c : {conn, std::string("DSN=veldra_test"), pqopt}) {
    auto db = CDB::newDB(DS_ODBC);
    ASSERT_EQ(db->Connect(OdbcInfo(c)), kOk) << db->LastError;
    EXPECT_EQ(db->QuoteChar(), "\"");
    EXPECT_FALSE(db->BuffersWholeResults());  // its scans stream through a cursor
    EXPECT_EQ(db->ConInfo(1, 1).find(password), std::string::npos);
    EXPECT_EQ(db->ConInfo(1, 1).rfind("ODBC: ", 0), 0u) << db->ConInfo(1, 1);
    // The connection description keeps what the user gave, not the options
    // the session added.
    EXPECT_EQ(db->Connection.connectionString, c);
    std::string fmt;
    db->GetDateFormatA(fmt);
    EXPECT_EQ(fmt, "YYYY-MM-DD");
    ASSERT_EQ(db->Execute("select date '2024-03-05', timestamp '2024-03-05 06:07:08'", 0), kOk);
    ASSERT_EQ(db->Fetch(0), kOk);
    std::string text;
    int32_t len = 0;
    db->GetData(1, text, len, 0, 0);
    EXPECT_EQ(text, "2024-03-05");
    db->GetData(2, text, len, 0, 0);
    EXPECT_EQ(text, "2024-03-05 06:07:08");
    db->CloseCursor(0);
  }
}

// Counts the server-side cursors of the session's own connection, asked on a
// second statement while statement 0 scans.
int CursorsDuringScan(CDB& db) {
  EXPECT_EQ(db.Execute("select g from generate_series(1, 10000) g", 0), kOk) << db.LastError;
  EXPECT_EQ(db.Fetch(0), kOk);
  StmtId s = 0;
  EXPECT_EQ(db.AllocStatement(s), kOk);
  EXPECT_EQ(db.Execute("select count(*) from pg_cursors", s), kOk) << db.LastError;
  int32_t n = -1;
  EXPECT_EQ(db.Fetch(s), kOk);
  db.GetDataInt(1, n, 0, s);
  db.FreeStatement(s);
  db.CloseCursor(0);
  return n;
}

TEST(DbOdbcPgTest, ScansUseAServerSideCursorUnlessTheUserSaysOtherwise) {
  struct Case {
    std::string connection;
    bool streaming;
    bool cursor;
  } cases[] = {
      {testpg::ConnectionString(), true, true},
      {"DSN=veldra_test", true, true},
      {testpg::ConnectionString() + ";Fetch=50", true, true},
      {testpg::ConnectionString() + ";UseDeclareFetch=0", true, false},
      {testpg::ConnectionString() + ";B6=0", true, false},
      {testpg::ConnectionString(), false, false},
      {testpg::ConnectionString() + ";UseDeclareFetch=1", false, true},
  };
  for (const Case& c : cases) {
    auto db = CDB::newDB(DS_ODBC);
    db->SetStreaming(c.streaming);
    ASSERT_EQ(db->Connect(OdbcInfo(c.connection)), kOk) << db->LastError;
    const int cursors = CursorsDuringScan(*db);
    if (c.cursor)
      EXPECT_GE(cursors, 1) << connstr::StripPasswords(c.connection);
    else
      EXPECT_EQ(cursors, 0) << connstr::StripPasswords(c.connection);
  }
}

// The session owns error handling inside its transactions: after a scan (a
// read-only statement, after which the driver by its defaults takes no
// savepoint of its own), a refused statement is undone by the caller's
// savepoint alone, whatever rollback level the connection string or DSN asks
// the driver for; outside a transaction a refusal leaves the session usable.
TEST(DbOdbcPgTest, TheCallersSavepointUndoesARefusalAfterAScan) {
  struct Case {
    std::string connection;
    bool streaming;
  } cases[] = {
      {testpg::ConnectionString(), true},
      {testpg::ConnectionString(), false},
      {"DSN=veldra_test", true},
      {testpg::ConnectionString() + ";Protocol=7.4-1", true},
      {testpg::ConnectionString() + ";Protocol=7.4-2", true},
      {testpg::ConnectionString() + ";A1=7.4-1", false},
  };
  PgTarget target;
  const CONN_INFO base = target.Fresh();
  ASSERT_TRUE(target.Setup("create table svp (id integer primary key, v text);"));
  for (const Case& c : cases) {
    SCOPED_TRACE(connstr::StripPasswords(c.connection) + (c.streaming ? " streaming" : ""));
    ASSERT_TRUE(target.Setup("delete from svp; insert into svp values (1, 'a'), (2, 'b');"));
    auto db = CDB::newDB(DS_ODBC);
    db->SetStreaming(c.streaming);
    CONN_INFO info = base;
    info.connectionString = connstr::Append(c.connection, "ConnSettings", "set search_path to " + target.schema());
    ASSERT_EQ(db->Connect(info), kOk) << db->LastError;

    // Outside a transaction: refused at the start and in the middle of a
    // scan (beyond the first rows the driver fetches).
    EXPECT_EQ(db->Execute("select * from no_such_table", 0), kError);
    if (db->Execute("select 1 / (g - 4500) from generate_series(1, 5000) g", 0) == kOk) {
      int rows = 0;
      while (db->Fetch(0) == kOk) ++rows;
      EXPECT_LT(rows, 4500);
      EXPECT_NE(db->LastError.find("22012"), std::string::npos) << db->LastError;
      db->CloseCursor(0);
    }
    ASSERT_EQ(db->Execute("select * from svp", 0), kOk) << db->LastError;
    while (db->Fetch(0) == kOk) {
    }
    db->CloseCursor(0);

    // Inside one, the refusal first.
    ASSERT_EQ(db->BeginTransaction(), kOk) << db->LastError;
    ASSERT_EQ(db->Savepoint("s"), kOk) << db->LastError;
    EXPECT_EQ(db->Execute("update svp set id='abc' where id=1", 0), kError);
    EXPECT_NE(db->LastError.find("22P02"), std::string::npos) << db->LastError;
    EXPECT_EQ(db->RollbackToSavepoint("s"), kOk) << db->LastError;
    EXPECT_EQ(db->ReleaseSavepoint("s"), kOk) << db->LastError;
    EXPECT_EQ(db->Execute("update svp set v='B' where id=2", 0), kOk) << db->LastError;
    EXPECT_EQ(db->Commit(), kOk) << db->LastError;
    EXPECT_EQ(target.Query("select string_agg(id || v, ',' order by id) from svp"), "1a,2B");
  }
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Reads `rows` rows of 200 bytes and returns how far the resident memory
// grew (kB) by the middle of the scan.
long GrowthDuringScan(CDB& db, int rows) {
  const long before = ResidentKb();
  EXPECT_EQ(db.Execute("select g, repeat('x', 200) from generate_series(1, " + std::to_string(rows) + ") g", 0),
            kOk)
      << db.LastError;
  std::string a, b;
  int32_t len = 0;
  long growth = 0;
  int read = 0;
  while (db.Fetch(0) == kOk) {
    db.GetData(1, a, len, 0, 0);
    db.GetData(2, b, len, 0, 0);
    if (++read == rows / 2) growth = ResidentKb() - before;
  }
  EXPECT_EQ(read, rows);
  db.CloseCursor(0);
  return growth;
}

TEST(DbOdbcPgTest, BigScanRunsInConstantMemory) {
  constexpr int kRows = 400000;  // about 80 MB of text if held at once
  auto db = CDB::newDB(DS_ODBC);
  ASSERT_EQ(db->Connect(OdbcInfo(testpg::ConnectionString())), kOk) << db->LastError;
  const long streamed = GrowthDuringScan(*db, kRows);
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine, so resident size says
  // nothing here; the scan itself must still work.
  (void)streamed;
#else
  EXPECT_LT(streamed, 20 * 1024) << "kB grown while streaming";
  // The same scan with the driver's buffering: the measure does see it.
  auto buffered = CDB::newDB(DS_ODBC);
  ASSERT_EQ(buffered->Connect(OdbcInfo(testpg::ConnectionString() + ";UseDeclareFetch=0")), kOk);
  EXPECT_GT(GrowthDuringScan(*buffered, kRows), 60 * 1024) << "kB grown while buffering";
#endif
}

TEST(DbOdbcPgTest, ServerEndingTheConnectionMidScan) {
  auto db = CDB::newDB(DS_ODBC);
  ASSERT_EQ(db->Connect(OdbcInfo(testpg::ConnectionString())), kOk) << db->LastError;
  ASSERT_EQ(db->Execute("select pg_backend_pid()", 0), kOk);
  ASSERT_EQ(db->Fetch(0), kOk);
  std::string pid;
  int32_t len = 0;
  db->GetData(1, pid, len, 0, 0);
  db->CloseCursor(0);
  ASSERT_EQ(db->Execute("select g from generate_series(1, 100000) g", 0), kOk);
  ASSERT_EQ(db->Fetch(0), kOk);
  ASSERT_EQ(testpg::Psql("select pg_terminate_backend(" + pid + ")"), 0);
  // The rows already fetched may still come; then the next round trip fails.
  int rows = 1;
  DbStatus status;
  while ((status = db->Fetch(0)) == kOk && rows < 100000) ++rows;
  EXPECT_EQ(status, kError) << "after " << rows << " rows";
  EXPECT_LT(rows, 100000);
  EXPECT_FALSE(db->LastError.empty());
  EXPECT_EQ(db->Connected, 0) << db->LastError;
  EXPECT_EQ(db->Execute("select 1", 0), kError);
  ASSERT_EQ(db->Connect(db->Connection), kOk) << db->LastError;
  ASSERT_EQ(db->Execute("select 1", 0), kOk);
}

TEST(DbOdbcPgTest, GlobalSessionsShareOneConnectionDescription) {
  CONN_INFO info = OdbcInfo(testpg::ConnectionString());
  ASSERT_EQ(ConnectSessions(info), kOk) << MainSession->LastError;
  EXPECT_EQ(MainSession->DsType(), DS_ODBC);
  EXPECT_EQ(LookupSession->DsType(), DS_ODBC);
  EXPECT_NE(MainSession->Connected, 0);
  EXPECT_NE(LookupSession->Connected, 0);
  EXPECT_FALSE(LookupSession->Connection != MainSession->Connection);
  // The scan on one, a lookup on the other.
  ASSERT_EQ(MainSession->Execute("select g from generate_series(1, 5) g", 0), kOk);
  ASSERT_EQ(MainSession->Fetch(0), kOk);
  ASSERT_EQ(LookupSession->ExecuteDirect("select 41 + 1", 0), kOk);
  ASSERT_EQ(LookupSession->Fetch(0), kOk);
  int32_t v = 0;
  LookupSession->GetDataInt(1, v, 0, 0);
  EXPECT_EQ(v, 42);
  LookupSession->CloseCursor(0);
  MainSession->CloseCursor(0);
  // The scan streams; the lookups do not pay for a cursor.
  EXPECT_GE(CursorsDuringScan(*MainSession), 1);
  EXPECT_EQ(CursorsDuringScan(*LookupSession), 0);

  // A server that is down: both report it, the program keeps running.
  ASSERT_EQ(ConnectSessions(OdbcInfo(WithPort(info.connectionString, ClosedPort()))), kError);
  EXPECT_EQ(MainSession->Connected, 0);
  EXPECT_EQ(LookupSession->Connected, 0);
  EXPECT_NE(MainSession->LastError.find("08001"), std::string::npos) << MainSession->LastError;
  DisconnectSessions();
  ReplaceSessions(DS_SQLITE);
}

TEST(DbOdbcPgTest, ColumnsOfTheSchemaTheOwnerNames) {
  // Two schemas, each with a table "t" of its own columns; the connection's
  // search path puts the first one first.
  PgTarget target;
  const CONN_INFO info = target.Fresh();
  const std::string other = target.schema() + " Zwei_ß";
  ASSERT_EQ(testpg::Psql("create schema \"" + other + "\";"
                         "create table \"" + other + "\".t (\"other one\" int8, \"名前\" date);"
                         "create view \"" + other + "\".\"t view\" as select \"名前\" from \"" + other + "\".t;"),
            0);
  ASSERT_TRUE(target.Setup("create table t (id integer primary key, v varchar(30) not null)"));
  auto db = CDB::newDB(DS_ODBC);
  ASSERT_EQ(db->Connect(info), kOk) << db->LastError;
  struct Case {
    std::string table, owner;
    std::vector<std::string> columns;
  } cases[] = {
      {"t", target.schema(), {"id", "v"}},
      {"t", other, {"other one", "名前"}},
      {"\"" + other + "\".\"t\"", target.schema(), {"other one", "名前"}},
      {target.schema() + ".t", other, {"id", "v"}},
      {"\"" + other + "\".\"t view\"", "", {"名前"}},
      {"T", target.schema(), {}},  // names compare exactly
  };
  for (const Case& c : cases) {
    std::vector<FLD_DESC> columns;
    ASSERT_EQ(db->GetColumns(columns, c.table, c.owner), kOk) << db->LastError << " " << c.table;
    std::vector<std::string> names;
    for (const FLD_DESC& f : columns) names.push_back(f.Name());
    EXPECT_EQ(names, c.columns) << c.table << " / " << c.owner;
  }
  std::vector<FLD_DESC> columns;
  ASSERT_EQ(db->GetColumns(columns, "t", target.schema()), kOk);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].sqlType, 4);
  EXPECT_EQ(columns[1].sqlType, 12);
  EXPECT_EQ(columns[1].size, 30);
  EXPECT_EQ(columns[1].nullable, 0);
  EXPECT_EQ(columns[0].Owner(), target.schema());
  ASSERT_EQ(db->GetColumns(columns, "t", other), kOk);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].sqlType, -5);
  EXPECT_EQ(columns[1].sqlType, 9);
  testpg::Psql("drop schema \"" + other + "\" cascade");
}

}  // namespace
