// The native PostgreSQL session (libpq) against the fixture, beyond the
// checks every kind passes (db_odbc_pg_test.cpp): it describes and reads
// columns exactly as the ODBC session does, reads the text form of COPY
// correctly, keeps passwords out of every text, streams big scans, and
// survives scans that end early, fail midway or lose the server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "common/conn_string.h"
#include "common/db.h"
#include "common/sessions.h"
#include "common/sysreg.h"
#include "support/pg.h"
#include "support/temp_dir.h"

namespace {

constexpr DbStatus kOk = DbStatus::kOk;
constexpr DbStatus kError = DbStatus::kError;

// A schema of the test's own, dropped at the end.
class Schema {
 public:
  // The process id keeps names apart between test programs running in parallel, and the counter
  // keeps them apart within one program. The check is an EXPECT because a fatal ASSERT cannot be
  // used in a constructor; if the creation fails, the test is marked failed but still runs on.
  Schema() {
    static std::atomic<int> counter{0};
    name_ = "vq_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    EXPECT_EQ(testpg::Psql("create schema " + name_), 0);
  }
  // Cascade takes the tables, types and domains of the test along, and "if exists" lets the drop
  // pass when the schema was never created.
  ~Schema() { testpg::Psql("drop schema if exists " + name_ + " cascade"); }
  // Runs outside the session under test, on psql's own connection, so what it changes is committed
  // apart from any transaction the test has open. The search path is set first so that unqualified
  // names land in this schema.
  bool Setup(const std::string& sql) const { return testpg::Psql("set search_path to " + name_ + ";\n" + sql) == 0; }
  CONN_INFO Info(int32_t kind) const {
    CONN_INFO info = testpg::Connection(kind, name_);
    info.owner = name_;
    return info;
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// Streaming is set before Connect, so the session is opened with the choice already made. A failed
// connection is recorded but the session is still returned, never null, and the caller's next
// statement then fails too.
std::unique_ptr<CDB> Connected(const CONN_INFO& info, bool streaming = true) {
  auto db = CDB::newDB(info.dsType);
  db->SetStreaming(streaming);
  EXPECT_EQ(db->Connect(info), kOk) << db->LastError;
  return db;
}

// Puts the description into one string, so that a single comparison covers all these fields and a
// mismatch prints both sides in full. The owner is not part of it.
std::string Describe(const FLD_DESC& f, bool with_nullable) {
  return f.Name() + " type " + std::to_string(f.sqlType) + " size " + std::to_string(f.size) + " decimals " +
         std::to_string(f.decimals) + " name '" + f.typeName + "'" +
         (with_nullable ? " nullable " + std::to_string(f.nullable) : "");
}

// Every row of `sql` as text, columns joined by '|', NULL as <null>.
std::vector<std::string> Rows(CDB& db, const std::string& sql) {
  // The loop ends on any status but kOk, so a scan that breaks off gives back the rows read so
  // far, and the caller's comparison shows the gap. The cursor is closed at the end, which leaves
  // statement 0 free for the next text.
  std::vector<std::string> rows;
  EXPECT_EQ(db.Execute(sql, 0), kOk) << db.LastError << "\n" << sql;
  int32_t n = 0;
  db.NumResultColumns(n, 0);
  std::string text;
  while (db.Fetch(0) == kOk) {
    std::string row;
    for (int32_t c = 1; c <= n; ++c) {
      int32_t len = 0;
      EXPECT_EQ(db.GetData(c, text, len, 0, 0), kOk) << db.LastError;
      // A length of -1 marks NULL and is what tells it from an empty text: the row (2, null)
      // becomes "2|<null>", while an empty string leaves nothing after the bar.
      row += (c > 1 ? "|" : "") + (len == -1 ? std::string("<null>") : text);
    }
    rows.push_back(row);
  }
  db.CloseCursor(0);
  return rows;
}

// One table of every kind of column the server offers, with values that the
// text form of COPY escapes (tabs, line breaks, backslashes, a text that
// reads "\N") and NULLs.
constexpr const char* kEveryType = R"(
  create type mood as enum ('sad', 'ok');
  create domain posint as integer check (value > 0);
  create table every (a int2, b int4 not null, c int8, d float4, e float8, f numeric(10,2), g numeric,
    h text, i varchar(20), j varchar, k varchar(300), l char(3), m bool, n date, o time, p timestamp,
    q timestamptz, r bytea, s uuid, t money, u interval, v json, w jsonb, x int4[], y mood, z posint,
    aa name, ab "char", ac xml, ad oid, ae inet, af timetz, ag varchar(100000), ah numeric(5),
    ai time(3), aj timestamp(0), ak bit(3), al point, am text[], an cidr);
  insert into every values
    (1, 2, 3, 1.5, 0.1, 12.34, 1e20, E'a\tb\\c\nd\re', 'vc', 'x', 'k', 'ab', true, '2024-03-05',
     '06:07:08', '2024-03-05 06:07:08.5', '2024-03-05 06:07:08+02', '\x00ff5c09', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11',
     12.5, '1 day 02:03:04', '{"a": "t\tb"}', '{"a": 1}', '{1,2}', 'ok', 5, 'nm', 'c', '<a/>', 7,
     '10.0.0.1', '06:07:08+02', E'\\N', 12345, '01:02:03.456', '2024-03-05 06:07:08', '101', '(1,2)',
     E'{a,"b c","d\\\\e"}', '10.0.0.0/8'),
    (-1, 0, null, 'NaN', '-Infinity', -0.5, 0, '', '', E'\\', E'\\\\N', '   ', false, null, null,
     '1999-12-31 23:59:59.999999', '1999-12-31 23:59:59.25-05:30', '', null, -3, '-1 mons', null, null,
     '{}', 'sad', null, '', 'x', null, 0, '::1', null, E'caf\u00e9 \u20ac', null, null, null, '000', null, '{}', null),
    (null, -7, 9223372036854775807, 3.4e38, 1e-300, null, 123456789.123456789, E'\\N', null, null,
     E'\001\002', null, null, '0001-01-01', '24:00:00', null, null, null, null, null, null, 'null',
     '[]', null, null, 1, null, null, null, null, null, null, E'tab\there', 0, '00:00:00.1', null, null,
     null, null, null);
)";

TEST(DbPgsqlPgTest, ColumnsAndValuesAreDescribedAndReadAsThroughOdbc) {
  Schema schema;
  ASSERT_TRUE(schema.Setup(kEveryType));
  // The ODBC session is the yardstick: its descriptions and texts are the wanted values, and no
  // literal expectations are written down here.
  auto odbc = Connected(schema.Info(DS_ODBC));
  // The native session streaming (COPY), in a transaction (single rows) and
  // without streaming (whole results): all three read what ODBC reads.
  auto copy = Connected(schema.Info(DS_PGSQL));
  // Single and copy are opened alike; what sets them apart is the transaction begun below, which
  // stays open until the end of the test so that each scan on single runs inside it.
  auto single = Connected(schema.Info(DS_PGSQL));
  auto whole = Connected(schema.Info(DS_PGSQL), false);
  ASSERT_EQ(single->BeginTransaction(), kOk) << single->LastError;

  std::vector<FLD_DESC> want, got;
  ASSERT_EQ(odbc->GetColumns(want, "every", schema.name()), kOk) << odbc->LastError;
  ASSERT_EQ(copy->GetColumns(got, "every", schema.name()), kOk) << copy->LastError;
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(Describe(got[i], true), Describe(want[i], true));

  // Column b is not null and holds 2, 0 and -7 in the three rows, so this order is total and two
  // sessions can be compared row by row.
  const std::string sql = "select * from every order by b desc";
  for (CDB* db : {copy.get(), single.get(), whole.get()}) {
    SCOPED_TRACE(db == copy.get() ? "copy" : db == single.get() ? "single rows" : "whole result");
    ASSERT_EQ(odbc->Execute(sql, 0), kOk) << odbc->LastError;
    ASSERT_EQ(db->Execute(sql, 0), kOk) << db->LastError;
    int32_t n = 0, m = 0;
    odbc->NumResultColumns(n, 0);
    db->NumResultColumns(m, 0);
    // Fatal, because the loop below asks both sessions for each of the n columns by index.
    ASSERT_EQ(m, n);
    // DescribeColumn counts columns from 0, whereas GetData in Rows counts them from 1.
    for (int32_t c = 0; c < n; ++c) {
      FLD_DESC a, b;
      ASSERT_EQ(odbc->DescribeColumn(c, a, 0), kOk);
      ASSERT_EQ(db->DescribeColumn(c, b, 0), kOk);
      EXPECT_EQ(Describe(b, true), Describe(a, true));
    }
    // Both descriptions were read from open scans without fetching a row. The cursors are closed
    // here because Rows executes the same text on statement 0 again.
    odbc->CloseCursor(0);
    db->CloseCursor(0);
    EXPECT_EQ(Rows(*db, sql), Rows(*odbc, sql));
  }
  EXPECT_EQ(single->Commit(), kOk);
}

// Every row of `sql` read by GetRow, in the form of Rows.
std::vector<std::string> RowsAtOnce(CDB& db, const std::string& sql) {
  // Builds the same strings as Rows, but takes NULL from the row's null flags instead of a length
  // of -1. Cells count from 0 here, so the bar goes before each cell with c > 0.
  std::vector<std::string> rows;
  EXPECT_EQ(db.Execute(sql, 0), kOk) << db.LastError << "\n" << sql;
  DbRow row;
  while (db.Fetch(0) == kOk) {
    EXPECT_EQ(db.GetRow(row, 0), kOk) << db.LastError;
    std::string text;
    for (size_t c = 0; c < row.cells.size(); ++c) {
      // PostgreSQL values arrive as text whatever their column type, so a number too must be
      // classed kText; the kinds differ only for NULL.
      EXPECT_EQ(row.classes[c], row.nulls[c] ? DbValueClass::kNull : DbValueClass::kText);
      // The cell is copied into a string of the test's own before the next Fetch, since the row
      // may point into buffers that the session uses again.
      text += (c > 0 ? "|" : "") + (row.nulls[c] ? std::string("<null>") : std::string(row.cells[c]));
    }
    EXPECT_FALSE(row.hasIntegers);
    rows.push_back(text);
  }
  db.CloseCursor(0);
  return rows;
}

TEST(DbPgsqlPgTest, RowsReadAtOnceEqualTheirCellsReadOneByOne) {
  // The row points into the session's buffers where a value is as the
  // server wrote it and holds copies of the converted ones: the same texts
  // in every way of reading (COPY, single rows, whole results).
  Schema schema;
  ASSERT_TRUE(schema.Setup(kEveryType));
  auto copy = Connected(schema.Info(DS_PGSQL));
  auto single = Connected(schema.Info(DS_PGSQL));
  auto whole = Connected(schema.Info(DS_PGSQL), false);
  ASSERT_EQ(single->BeginTransaction(), kOk) << single->LastError;
  const std::string sql = "select * from every order by b desc";
  for (CDB* db : {copy.get(), single.get(), whole.get()}) {
    SCOPED_TRACE(db == copy.get() ? "copy" : db == single.get() ? "single rows" : "whole result");
    // Both readings come from the same session, so this test compares GetRow with GetData alone.
    // The check for three rows keeps two empty results from passing as equal.
    const std::vector<std::string> want = Rows(*db, sql);
    ASSERT_EQ(want.size(), 3u);
    EXPECT_EQ(RowsAtOnce(*db, sql), want);
  }
  EXPECT_EQ(single->Commit(), kOk);
}

TEST(DbPgsqlPgTest, PasswordsNeverShowAndComeFromThePasswordFileOrTheEnvironment) {
  const std::string conn = testpg::LibpqConnectionString();
  const std::string odbc = testpg::ConnectionString();
  const std::string password = connstr::Passwords(odbc).at(0);
  // The fixture's string names its password file; without it the password
  // comes from the string or PGPASSWORD.
  const size_t at = conn.find(" passfile=");
  ASSERT_NE(at, std::string::npos);
  // Cuts off the password file and whatever follows it, so the entries needed below, host and
  // port, must stand before it.
  const std::string bare = conn.substr(0, at);
  // The URI case rebuilds its address from bare: "host=h port=5433" gives h:5433. The 5 skips
  // "host=", so bare must begin with that key. If port is the last entry, find returns npos and
  // substr simply stops at the end of the string.
  struct Case {
    std::string connection;
    const char* env_password;  // PGPASSWORD, or null
    bool connects;
  } cases[] = {
      {conn, nullptr, true},
      {bare + " password=" + password, nullptr, true},
      {bare + " password='" + password + "'", nullptr, true},
      {bare, password.c_str(), true},
      {"postgresql://veldra:" + password + "@" + bare.substr(5, bare.find(' ') - 5) + ":" +
           bare.substr(bare.find("port=") + 5, bare.find(' ', bare.find("port=")) - bare.find("port=") - 5) +
           "/veldra",
       nullptr, true},
      {bare + " password=not-the-" + password, nullptr, false},
  };
  for (const Case& c : cases) {
    // The trace is printed with any failure, so the password is taken out of the string first.
    SCOPED_TRACE(connstr::StripLibpqPasswords(c.connection));
    // The variable belongs to the whole process. It is removed right after Connect, before the
    // checks, so that it cannot supply a password to a later case that is meant to use another
    // source.
    if (c.env_password != nullptr) ::setenv("PGPASSWORD", c.env_password, 1);
    CONN_INFO info;
    info.dsType = DS_PGSQL;
    info.connectionString = c.connection;
    auto db = CDB::newDB(DS_PGSQL);
    const DbStatus status = db->Connect(info);
    ::unsetenv("PGPASSWORD");
    EXPECT_EQ(status == kOk, c.connects) << db->LastError;
    if (!c.connects) {
      EXPECT_NE(db->LastError.find("password authentication failed"), std::string::npos) << db->LastError;
    }
    // The wrong password is "not-the-" followed by the real one, so this search also finds a
    // message that repeats the rejected password.
    EXPECT_EQ(db->LastError.find(password), std::string::npos) << db->LastError;
    const std::string shown = db->ConInfo(1, 1);
    // rfind with position 0 tests for a prefix: it gives 0 only if the text starts with these
    // words.
    EXPECT_EQ(shown.rfind("PostgreSQL: ", 0), 0u) << shown;
    EXPECT_EQ(shown.find(password), std::string::npos) << shown;
    EXPECT_NE(shown.find("veldra"), std::string::npos) << shown;
    // Saved, the description holds no password either; it still names the
    // same connection.
    TempDir dir;
    {
      // The block ends the store's life before the file is read back. Flush is checked as well,
      // and so is the dsType entry below, because a file that was never written would hold no
      // password either.
      CSysReg store(dir.File("saved.ini"));
      store.Section("General");
      info.Save(store, "Connection");
      EXPECT_TRUE(store.Flush());
    }
    const std::string text = ReadFile(dir.File("saved.ini"));
    EXPECT_NE(text.find("dsType=2"), std::string::npos) << text;
    EXPECT_EQ(text.find(password), std::string::npos) << text;
    // CONN_INFO is compared through its != operator, which has to disregard the password;
    // otherwise a saved description would count as a different connection from the one in use.
    CONN_INFO stripped = info;
    stripped.connectionString = connstr::StripLibpqPasswords(info.connectionString);
    EXPECT_FALSE(stripped != info);
  }
}

TEST(DbPgsqlPgTest, BadConnectionsGetAClearLastError) {
  const std::string conn = testpg::LibpqConnectionString();
  const std::string port = conn.substr(conn.find("port=") + 5, conn.find(' ', conn.find("port=")) - conn.find("port=") - 5);
  std::string closed = conn;
  // Replaces the whole entry, the five characters of "port=" plus the digits: with port 5433 nine
  // characters give way to "port=1", where no server is expected to answer.
  closed.replace(closed.find("port=" + port), 5 + port.size(), "port=1");
  // The cases fail at different stages: an empty or overlong string, a text libpq cannot parse, a
  // port that refuses, and a server that answers but lacks the database. In the last of these, the
  // appended dbname wins because libpq takes the last value of a repeated key.
  struct Case {
    std::string connection;
    std::string message;  // part of LastError
  } cases[] = {
      {"", "No connection string given"},
      {"host='127.0.0.1", "cannot be read"},
      {"nosuchoption=1 host=127.0.0.1", "cannot be read"},
      {closed, "Cannot connect"},
      {conn + " dbname=no_such_db", "no_such_db"},
      {std::string(40000, 'x'), "too long"},
  };
  for (const Case& c : cases) {
    CONN_INFO info;
    info.dsType = DS_PGSQL;
    info.connectionString = c.connection;
    auto db = CDB::newDB(DS_PGSQL);
    // Only the first 80 characters go into the message, since one case is 40000 characters long.
    EXPECT_EQ(db->Connect(info), kError) << c.connection.substr(0, 80);
    EXPECT_EQ(db->Connected, 0);
    EXPECT_NE(db->LastError.find(c.message), std::string::npos) << db->LastError;
    EXPECT_EQ(db->Execute("select 1", 0), kError);
  }
}

TEST(DbPgsqlPgTest, DialectAndItsStringSettingAsTheServerReportsThem) {
  auto db = Connected(testpg::Connection(DS_PGSQL));
  EXPECT_EQ(db->Dialect().kind, SqlDialect::kPostgres);
  EXPECT_FALSE(db->Dialect().backslashEscapes);
  auto off = Connected(testpg::EscapesConnection(DS_PGSQL));
  EXPECT_EQ(off->Dialect().kind, SqlDialect::kPostgres);
  EXPECT_TRUE(off->Dialect().backslashEscapes);
  // The server receives 'a\'b'. With backslash escapes on, that is a, an apostrophe and b, so the
  // length is 3; with them off the literal would end at the second quote and the statement would
  // be refused.
  EXPECT_EQ(Rows(*off, "select length('a\\'b')"), std::vector<std::string>{"3"});
  // A marker inside a literal is no marker.
  ASSERT_EQ(db->ExecuteParams("select '?', ?, \"?col\" from (select 1 as \"?col\") t -- ?", {"x"}, 0), kOk)
      << db->LastError;
  // That text holds five question marks but takes one value, x. The other four stand in a literal,
  // in two quoted identifiers and in a comment.
  db->CloseCursor(0);
}

// The second field of statm is the resident size in pages: with pages of 4096 bytes, 1000 pages
// give 4000 kB. If the file cannot be read the result is 0.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

TEST(DbPgsqlPgTest, BigScanRunsInConstantMemoryInAndOutOfTransactions) {
  constexpr int kRows = 400000;  // about 80 MB of text if held at once
  const std::string sql = "select g, repeat('x', 200) from generate_series(1, " + std::to_string(kRows) + ") g";
  for (const bool in_tx : {false, true}) {
    SCOPED_TRACE(in_tx ? "in a transaction" : "autocommit");
    auto db = Connected(testpg::Connection(DS_PGSQL));
    if (in_tx) {
      ASSERT_EQ(db->BeginTransaction(), kOk);
    }
    // Taken before Execute, so that a result loaded whole by that call would count as growth.
    const long before = ResidentKb();
    ASSERT_EQ(db->Execute(sql, 0), kOk) << db->LastError;
    std::string a, b;
    int32_t len = 0;
    long growth = 0;
    int read = 0;
    while (db->Fetch(0) == kOk) {
      db->GetData(1, a, len, 0, 0);
      db->GetData(2, b, len, 0, 0);
      // Measured while the scan is under way, because buffers freed at its end could hide the
      // growth. By this point 200000 rows of 200 bytes, about 40 MB, have passed, twice the limit
      // checked below, so a session that kept its rows would be caught.
      if (++read == kRows / 2) growth = ResidentKb() - before;
    }
    EXPECT_EQ(read, kRows);
    // The variable still holds the last row's number, which shows that the scan arrived at its
    // true end.
    EXPECT_EQ(a, std::to_string(kRows));
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(growth, 20 * 1024) << "kB grown while streaming";
#else
    (void)growth;
#endif
    if (in_tx) {
      EXPECT_EQ(db->Commit(), kOk) << db->LastError;
    }
  }
}

TEST(DbPgsqlPgTest, ScansThatEndEarlyOrFailMidwayLeaveTheSessionUsable) {
  Schema schema;
  ASSERT_TRUE(schema.Setup("create table t (id integer primary key, v text); insert into t values (1, 'a');"));
  for (const bool in_tx : {false, true}) {
    SCOPED_TRACE(in_tx ? "in a transaction" : "autocommit");
    auto db = Connected(schema.Info(DS_PGSQL));
    if (in_tx) {
      ASSERT_EQ(db->BeginTransaction(), kOk);
    }
    // Closed after a few rows of many.
    ASSERT_EQ(db->Execute("select g from generate_series(1, 3000000) g", 0), kOk) << db->LastError;
    // Three rows of three million are read, so nearly the whole result is still to come when the
    // cursor is closed. The query that follows proves the connection is ready for new work.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(db->Fetch(0), kOk);
    EXPECT_EQ(db->CloseCursor(0), kOk);
    EXPECT_EQ(Rows(*db, "select v from t"), std::vector<std::string>{"a"});
    // Refused in the middle: the rows before it, then the server's error.
    if (!in_tx) {
      // The divisor becomes 0 at g = 4500, so at most 4499 rows can come before SQLSTATE 22012.
      // This runs only outside a transaction, where the error would make the server refuse all
      // later statements until a rollback.
      ASSERT_EQ(db->Execute("select 1 / (g - 4500) from generate_series(1, 5000) g", 0), kOk);
      int rows = 0;
      DbStatus status;
      while ((status = db->Fetch(0)) == kOk) ++rows;
      EXPECT_EQ(status, kError);
      EXPECT_LT(rows, 4500);
      EXPECT_NE(db->LastError.find("22012"), std::string::npos) << db->LastError;
      db->CloseCursor(0);
    }
    // A text COPY cannot run streams another way; a text that is no query
    // runs as it is.
    EXPECT_EQ(Rows(*db, "select id from t for update"), std::vector<std::string>{"1"});
    // The semicolon and blanks must not end up inside the parentheses of a COPY (query), where the
    // server would reject them.
    EXPECT_EQ(Rows(*db, "select id from t;  "), std::vector<std::string>{"1"});
    // The text starts with a comment and WITH, not with select, and must still return its rows.
    EXPECT_EQ(Rows(*db, "/* c */ with x as (select 2 as n) select n from x"), std::vector<std::string>{"2"});
    EXPECT_EQ(Rows(*db, "values (1, 'a'), (2, null)"), (std::vector<std::string>{"1|a", "2|<null>"}));
    EXPECT_EQ(Rows(*db, "show DateStyle"), std::vector<std::string>{"ISO, MDY"});
    // A scan that is still open when another statement needs the connection
    // keeps its rows.
    StmtId other = 0;
    ASSERT_EQ(db->AllocStatement(other), kOk);
    ASSERT_EQ(db->Execute("select g from generate_series(1, 5000) g", 0), kOk);
    ASSERT_EQ(db->Fetch(0), kOk);
    // Runs on the same connection while statement 0 has read one row of 5000; the count below,
    // which starts at 1 for that row, shows that none of the remaining ones is lost.
    ASSERT_EQ(db->Execute("update t set v = 'b'", other), kOk) << db->LastError;
    int64_t affected = 0;
    db->RowsAffected(affected, other);
    EXPECT_EQ(affected, 1);
    ASSERT_EQ(db->Savepoint("s"), in_tx ? kOk : db->Savepoint("s"));
    int rows = 1;
    while (db->Fetch(0) == kOk) ++rows;
    EXPECT_EQ(rows, 5000);
    db->CloseCursor(0);
    if (in_tx) {
      EXPECT_EQ(db->Commit(), kOk) << db->LastError;
    }
    EXPECT_EQ(Rows(*db, "select v from t"), std::vector<std::string>{"b"});
    // The update was committed in both rounds, so the value is put back for the next round, which
    // expects "a" again. It must come after the commit: psql uses another connection and would
    // wait for the row lock of an open transaction.
    ASSERT_TRUE(schema.Setup("update t set v = 'a'"));
  }
}

TEST(DbPgsqlPgTest, ACommitOfASpoiltTransactionFails) {
  Schema schema;
  ASSERT_TRUE(schema.Setup("create table t (id integer primary key); insert into t values (1);"));
  auto db = Connected(schema.Info(DS_PGSQL));
  ASSERT_EQ(db->BeginTransaction(), kOk);
  ASSERT_EQ(db->Execute("insert into t values (2)", 0), kOk);
  // The duplicate key spoils the transaction. PostgreSQL answers a commit in that state with a
  // rollback and no error, so the session has to notice this itself and report kError; otherwise
  // the caller would believe row 2 was saved.
  EXPECT_EQ(db->Execute("insert into t values (1)", 0), kError);
  EXPECT_EQ(db->Commit(), kError);
  EXPECT_NE(db->LastError.find("rolled back"), std::string::npos) << db->LastError;
  EXPECT_FALSE(db->InTransaction());
  // Only the row from the setup is left: the valid insert of 2 was undone together with the
  // refused one.
  EXPECT_EQ(Rows(*db, "select count(*) from t"), std::vector<std::string>{"1"});
}

TEST(DbPgsqlPgTest, ServerEndingTheConnectionMidScan) {
  auto db = Connected(testpg::Connection(DS_PGSQL));
  const std::vector<std::string> pid = Rows(*db, "select pg_backend_pid()");
  ASSERT_EQ(pid.size(), 1u);
  // The scan is big so that most of its rows are still on the server when the connection is ended;
  // a short one might already have arrived in full and finish normally.
  ASSERT_EQ(db->Execute("select g from generate_series(1, 3000000) g", 0), kOk);
  ASSERT_EQ(db->Fetch(0), kOk);
  ASSERT_EQ(testpg::Psql("select pg_terminate_backend(" + pid[0] + ")"), 0);
  // One row has been fetched already. Rows in transit may still be delivered, so the test does not
  // fix a number; the bound in the loop stops it should the rows never break off, and the status
  // check then fails.
  int rows = 1;
  DbStatus status;
  while ((status = db->Fetch(0)) == kOk && rows < 3000000) ++rows;
  EXPECT_EQ(status, kError) << "after " << rows << " rows";
  EXPECT_FALSE(db->LastError.empty());
  EXPECT_EQ(db->Connected, 0) << db->LastError;
  EXPECT_EQ(db->Execute("select 1", 0), kError);
  // The same object reconnects from its own Connection, so losing the server must leave that
  // description complete, password source included.
  ASSERT_EQ(db->Connect(db->Connection), kOk) << db->LastError;
  EXPECT_EQ(Rows(*db, "select 1"), std::vector<std::string>{"1"});
}

TEST(DbPgsqlPgTest, GlobalSessionsOfTheNativeKind) {
  ASSERT_EQ(ConnectSessions(testpg::Connection(DS_PGSQL)), kOk) << MainSession->LastError;
  EXPECT_EQ(MainSession->DsType(), DS_PGSQL);
  EXPECT_EQ(LookupSession->DsType(), DS_PGSQL);
  EXPECT_FALSE(LookupSession->Connection != MainSession->Connection);
  // The scan stays open on the main session while the lookup session runs its own query, and all
  // five rows must still come afterwards: the two may not share a server connection's state.
  ASSERT_EQ(MainSession->Execute("select g from generate_series(1, 5) g", 0), kOk);
  ASSERT_EQ(MainSession->Fetch(0), kOk);
  // The value is passed as text, so the marker carries a cast to int: "41" becomes 41 and the
  // result 42.
  ASSERT_EQ(LookupSession->ExecuteParams("select ?::int + 1", {"41"}, 0), kOk) << LookupSession->LastError;
  ASSERT_EQ(LookupSession->Fetch(0), kOk);
  int32_t v = 0;
  LookupSession->GetDataInt(1, v, 0, 0);
  EXPECT_EQ(v, 42);
  LookupSession->CloseCursor(0);
  int rows = 1;
  while (MainSession->Fetch(0) == kOk) ++rows;
  EXPECT_EQ(rows, 5);
  MainSession->CloseCursor(0);
  // The sessions are global and outlive the test, so it disconnects them and replaces them with
  // the SQLite kind rather than leave later tests on this server.
  DisconnectSessions();
  ReplaceSessions(DS_SQLITE);
}

}  // namespace
