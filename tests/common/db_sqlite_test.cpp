// The SQLite session against real database files made by the tests.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "common/db.h"
#include "db_checks_support.h"
#include "support/temp_dir.h"

namespace {

constexpr DbStatus kOk = DbStatus::kOk;
constexpr DbStatus kError = DbStatus::kError;

// Runs SQL on a file through SQLite itself, not through the session.
bool RawExec(const std::string& path, const std::string& sql, bool create = false) {
  sqlite3* db = nullptr;
  // Without the create flag a missing file makes the open fail, so a mistyped path cannot quietly
  // become a new empty database.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when the open fails, and it has to be closed all the
    // same.
    sqlite3_close(db);
    return false;
  }
  char* err = nullptr;
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
  // SQLite may leave err null, hence the "?" in its place. The message is used before sqlite3_free
  // releases it.
  if (!ok) ADD_FAILURE() << (err ? err : "?") << "\n" << sql;
  sqlite3_free(err);
  sqlite3_close(db);
  return ok;
}

// Gives the first column of the first row as text and ignores further rows. A NULL value, a result
// without rows and a failed open or prepare all come back as an empty string, so a test that
// expects "" here would prove little. The read-only open fails on a missing file instead of
// creating it.
std::string RawQuery(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      // The text belongs to the statement, so it is copied into out before sqlite3_finalize frees
      // it.
      out = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

CONN_INFO SqliteInfo(const std::string& connection_string) {
  CONN_INFO info;
  info.dsType = DS_SQLITE;
  info.connectionString = connection_string;
  return info;
}

class SqliteTarget : public DbTarget {
 public:
  std::string Name() const override { return "SQLite"; }
  // The session refuses to connect to a missing file, so the file has to exist first. Setting
  // user_version makes SQLite write the database header, where merely opening a new path would
  // leave nothing usable on disk.
  CONN_INFO Fresh() override {
    path_ = dir_.File("test.db");
    RawExec(path_, "pragma user_version = 1", true);
    return SqliteInfo("Database=" + path_);
  }
  // Setup and Query go round the session under test through their own short SQLite connections, so
  // a mistake in the session cannot hide itself. Both use path_ and therefore need Fresh to have
  // run.
  bool Setup(const std::string& sql) override { return RawExec(path_, sql); }
  std::string Query(const std::string& sql) override { return RawQuery(path_, sql); }
  // Pairs a declared column type with the type code expected for it. A length or precision does
  // not change the code, as VARCHAR(20) and NUMERIC(10,2) show, and a column declared without a
  // type gets the same -4 as a BLOB.
  std::vector<std::pair<std::string, int32_t>> TypeCases() const override {
    return {{"INTEGER", 4},  {"BIGINT", 4},   {"VARCHAR(20)", 12}, {"CHAR(3)", 12},       {"TEXT", 12},
            {"REAL", 8},     {"DOUBLE", 8},   {"FLOAT", 8},        {"NUMERIC(10,2)", 3},  {"DECIMAL", 3},
            {"BOOLEAN", 12}, {"DATE", 9},     {"DATETIME", 11},    {"TIMESTAMP", 11},     {"TIME", 10},
            {"BLOB", -4},    {"", -4}};
  }
  std::string BinaryType() const override { return "BLOB"; }
  // A tiny page cache: the writer's changes spill into the file before it
  // dies, so only the rollback journal can restore it.
  std::vector<std::string> CrashPrelude() const override { return {"pragma cache_size = 10"}; }
  // SQLite keeps the old pages in a file named like the database plus "-journal" until the
  // transaction ends. If it is absent after the kill, nothing had to be rolled back and the
  // recovery would not have been tested.
  void CheckAfterKill() override {
    EXPECT_TRUE(std::filesystem::exists(path_ + "-journal")) << "the killed writer left no hot journal";
  }

 private:
  TempDir dir_;
  // Empty until Fresh sets it.
  std::string path_;
};

// The parameter holds a function and not a finished target, so the temporary folder and the file
// belong to a target made when the function is called, not when the tests are registered.
INSTANTIATE_TEST_SUITE_P(Sqlite, DbChecks,
                         ::testing::Values(DbTargetParam{"sqlite", [] { return std::make_unique<SqliteTarget>(); }}),
                         DbTargetLabel);

TEST(DbSqliteTest, BadConnectionsFailClearlyAndCreateNothing) {
  TempDir dir;
  // Long enough to hold a database header but without SQLite's signature, so it is refused for its
  // content and not for its size.
  ASSERT_TRUE(WriteFile(dir.File("garbage.db"), std::string(5000, 'g')));
  std::filesystem::create_directory(dir.File("folder.db"));
  struct Case {
    std::string connection;
    std::string message;  // part of LastError
  } cases[] = {
      {"Database=" + dir.File("missing.db"), "Database file not found: " + dir.File("missing.db")},
      {"Database=" + dir.File("no/such/dir/x.db"), "Database file not found"},
      {"Database=" + dir.File("missing.db") + ";ReadOnly=1", "Database file not found"},
      {"Database=", "No database file given"},
      {"ReadOnly=1", "No database file given"},
      {"", "No database file given"},
      {"Database=" + dir.File("folder.db"), "Not a database file (a folder)"},
      {"Database=" + dir.File("garbage.db"), "file is not a database"},
      {"Database=file:" + dir.File("uri.db") + "?mode=rwc", "Database file not found"},
  };
  for (const Case& c : cases) {
    auto db = CDB::newDB(DS_SQLITE);
    // SQLite itself opens files lazily and would notice the content of garbage.db only at the
    // first read. The test wants Connect to report it, not a later statement.
    EXPECT_EQ(db->Connect(SqliteInfo(c.connection)), kError) << c.connection;
    EXPECT_EQ(db->Connected, 0);
    EXPECT_NE(db->LastError.find(c.message), std::string::npos) << c.connection << " -> " << db->LastError;
    // The description is kept although the connect failed, so a caller can still see what was
    // tried.
    EXPECT_EQ(db->Connection.connectionString, c.connection);
    // This replaces LastError, which is why the connect message is checked before it.
    EXPECT_EQ(db->Execute("select 1", 0), kError);
    EXPECT_EQ(db->LastError, "Not connected to a database");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.db")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("no")));
  // With URI names switched on, "?mode=rwc" would ask SQLite to create this file. The session is
  // expected to take the whole string as a plain file name, which does not exist.
  EXPECT_FALSE(std::filesystem::exists(dir.File("uri.db")));
  EXPECT_EQ(ReadFile(dir.File("garbage.db")), std::string(5000, 'g'));
  // Nothing else appeared in the folder.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  // The two are garbage.db and folder.db, made above. Anything more would be a database or journal
  // left by a failed connect.
  EXPECT_EQ(entries, 2);
}

TEST(DbSqliteTest, ReadOnlyConnectionRefusesWrites) {
  TempDir dir;
  const std::string path = dir.File("ro.db");
  ASSERT_TRUE(RawExec(path, "create table t (a integer); insert into t values (1);", true));
  // The whole file is kept for a byte by byte comparison at the end, which would also catch
  // changes that no query shows.
  const std::string before = ReadFile(path);
  auto db = CDB::newDB(DS_SQLITE);
  ASSERT_EQ(db->Connect(SqliteInfo("Database=" + path + ";ReadOnly=1")), kOk) << db->LastError;
  EXPECT_EQ(db->ConInfo(1, 1), "SQLite: " + path + " (read-only)");
  ASSERT_EQ(db->Execute("select a from t", 0), kOk);
  ASSERT_EQ(db->Fetch(0), kOk);
  db->CloseCursor(0);
  EXPECT_EQ(db->Execute("insert into t values (2)", 0), kError);
  // The word comes from SQLite's own message, so the refusal is that of the database and not of a
  // check on the SQL text.
  EXPECT_NE(db->LastError.find("readonly"), std::string::npos) << db->LastError;
  // Disconnecting first means that nothing the session does on closing can escape the comparison.
  db->Disconnect();
  EXPECT_EQ(ReadFile(path), before);
}

TEST(DbSqliteTest, BeginTransactionTakesTheWriteLockAtOnce) {
  TempDir dir;
  const std::string path = dir.File("lock.db");
  ASSERT_TRUE(RawExec(path, "create table t (a integer);", true));
  auto first = CDB::newDB(DS_SQLITE);
  auto second = CDB::newDB(DS_SQLITE);
  // With no wait the second session is refused at once. Otherwise it would sit out its wait time,
  // since the first releases the lock only later in this same thread.
  second->SetLockWait(0);
  ASSERT_EQ(first->Connect(SqliteInfo("Database=" + path)), kOk) << first->LastError;
  ASSERT_EQ(second->Connect(SqliteInfo("Database=" + path)), kOk) << second->LastError;
  EXPECT_EQ(second->LockWait(), 0);
  // The first holds the lock before it writes anything.
  ASSERT_EQ(first->BeginTransaction(), kOk) << first->LastError;
  // A plain SQLite "begin" takes no lock until the first read or write, and then both sessions
  // could begin. The kLocked answer shows that the write lock is asked for at the start.
  EXPECT_EQ(second->BeginTransaction(), DbStatus::kLocked);
  EXPECT_NE(second->LastError.find("The database is locked"), std::string::npos) << second->LastError;
  // A refused begin must not leave the session believing that a transaction is open, or a later
  // begin, commit or rollback would go wrong.
  EXPECT_FALSE(second->InTransaction());
  // Readers still read.
  EXPECT_EQ(second->Execute("select count(*) from t", 0), kOk) << second->LastError;
  second->CloseCursor(0);
  // Ends the first transaction and frees the lock, so the same call on the second session now
  // succeeds.
  ASSERT_EQ(first->Rollback(), kOk);
  EXPECT_EQ(second->BeginTransaction(), kOk) << second->LastError;
  EXPECT_EQ(second->Commit(), kOk);
}

TEST(DbSqliteTest, UntypedColumnsExpressionsAndBlobValues) {
  TempDir dir;
  const std::string path = dir.File("t.db");
  ASSERT_TRUE(RawExec(path,
                      "create table t (a, b INTEGER, c BLOB, d REAL);"
                      "insert into t values ('text in untyped', 42, x'00FF10', 2.5);"
                      "create view v as select b + 1 as e, upper(a) as f from t;",
                      true));
  auto db = CDB::newDB(DS_SQLITE);
  ASSERT_EQ(db->Connect(SqliteInfo("Database=" + path)), kOk);
  ASSERT_EQ(db->Execute("select * from t", 0), kOk);
  // The codes for a, b, c and d in turn: no declared type, INTEGER, BLOB and REAL.
  const int32_t codes[] = {-4, 4, -4, 8};
  // DescribeColumn counts columns from 0, while GetData below counts them from 1.
  for (int32_t c = 0; c < 4; ++c) {
    FLD_DESC f;
    ASSERT_EQ(db->DescribeColumn(c, f, 0), kOk);
    EXPECT_EQ(f.sqlType, codes[c]) << c;
  }
  ASSERT_EQ(db->Fetch(0), kOk);
  std::string text;
  int32_t len = 0;
  // The text in the untyped column comes back as it is, although the column is described with the
  // BLOB code, because the stored value decides. A real blob comes back as upper case hex, two
  // digits a byte.
  const char* values[] = {"text in untyped", "42", "00FF10", "2.5"};
  for (int32_t c = 1; c <= 4; ++c) {
    ASSERT_EQ(db->GetData(c, text, len, 0, 0), kOk);
    EXPECT_EQ(text, values[c - 1]);
    EXPECT_EQ(len, static_cast<int32_t>(text.size()));
  }
  db->CloseCursor(0);
  // View columns computed by expressions have no declared type.
  ASSERT_EQ(db->Execute("select * from v", 0), kOk);
  FLD_DESC e;
  ASSERT_EQ(db->DescribeColumn(0, e, 0), kOk);
  EXPECT_EQ(e.Name(), "e");
  EXPECT_EQ(e.sqlType, -4);
  db->CloseCursor(0);
}

TEST(DbSqliteTest, ValueClassesAsStoredAndRealsExact) {
  TempDir dir;
  const std::string path = dir.File("t.db");
  ASSERT_TRUE(RawExec(path,
                      "create table t (id integer primary key, u);"
                      "insert into t values (1, 7), (2, 0.1 + 0.2), (3, '007'), (4, x'00'), (5, null),"
                      " (6, 1e308 * 10);",
                      true));
  auto db = CDB::newDB(DS_SQLITE);
  ASSERT_EQ(db->Connect(SqliteInfo("Database=" + path)), kOk);
  ASSERT_EQ(db->Execute("select u from t order by id", 0), kOk);
  const struct {
    DbValueClass cls;
    // Zero for the classes that are not real, so the call has to clear the number and not leave an
    // old one there.
    double real;
    const char* text;
  } rows[] = {
      {DbValueClass::kInteger, 0, "7"},
      // The text has 15 digits; the double is the stored one.
      {DbValueClass::kReal, 0.30000000000000004, "0.3"},
      {DbValueClass::kText, 0, "007"},
      {DbValueClass::kBlob, 0, "00"},
      {DbValueClass::kNull, 0, ""},
      {DbValueClass::kReal, HUGE_VAL, "Inf"},
  };
  for (const auto& want : rows) {
    ASSERT_EQ(db->Fetch(0), kOk);
    DbValueClass cls = DbValueClass::kText;
    // A start value that no row expects, so a call that does not write the number fails the
    // comparison.
    double real = -1;
    std::string text;
    int32_t len = 0;
    ASSERT_EQ(db->GetValue(1, text, len, cls, real, 0), kOk);
    EXPECT_EQ(cls, want.cls) << want.text;
    // Compared exactly: 0.1 + 0.2 is stored as 0.30000000000000004, and reading the number back
    // from the text "0.3" would give a different double. The last row is 1e308 * 10, which
    // overflows to infinity and equals HUGE_VAL.
    EXPECT_EQ(real, want.real) << want.text;
    EXPECT_EQ(text, want.text);
  }
  DbValueClass cls;
  double real;
  std::string text;
  int32_t len = 0;
  // The sixth row is still current here, so only the column number is wrong. After the next fetch
  // the column is right and the row is missing.
  EXPECT_EQ(db->GetValue(2, text, len, cls, real, 0), kError) << "no such column";
  ASSERT_EQ(db->Fetch(0), DbStatus::kNoData);
  EXPECT_EQ(db->GetValue(1, text, len, cls, real, 0), kError) << "no current row";
  EXPECT_EQ(len, -1);
}

TEST(DbSqliteTest, GetRowGivesEachValueInItsClass) {
  TempDir dir;
  const std::string path = dir.File("t.db");
  ASSERT_TRUE(RawExec(path,
                      "create table t (id integer primary key, u);"
                      "insert into t values (1, 7), (2, 0.1 + 0.2), (3, '007'), (4, x'00ff'), (5, null),"
                      " (6, ''), (7, cast(x'610062' as text)), (8, x''), (9, -9223372036854775808);",
                      true));
  auto db = CDB::newDB(DS_SQLITE);
  ASSERT_EQ(db->Connect(SqliteInfo("Database=" + path)), kOk);
  // Two columns of the same value: the first read as the row holds it, the
  // second after a conversion of its own would not disturb the first.
  ASSERT_EQ(db->Execute("select u, id, u from t order by id", 0), kOk);
  const struct {
    DbValueClass cls;
    double real;
    // A std::string and not a C string, because one value has a NUL byte in the middle and would
    // be cut to "a".
    std::string text;
  } rows[] = {
      {DbValueClass::kInteger, 0, "7"},
      {DbValueClass::kReal, 0.30000000000000004, "0.3"},
      {DbValueClass::kText, 0, "007"},
      {DbValueClass::kBlob, 0, "00FF"},
      {DbValueClass::kNull, 0, ""},
      {DbValueClass::kText, 0, ""},
      {DbValueClass::kText, 0, std::string("a\0b", 3)},
      {DbValueClass::kBlob, 0, ""},
      {DbValueClass::kInteger, 0, "-9223372036854775808"},
  };
  // One row object serves all fetches, so each GetRow has to overwrite what the row before left,
  // such as the null mark of row 5 before row 6 is read.
  DbRow row;
  int32_t id = 0;
  for (const auto& want : rows) {
    ++id;
    ASSERT_EQ(db->Fetch(0), kOk);
    ASSERT_EQ(db->GetRow(row, 0), kOk) << db->LastError;
    ASSERT_EQ(row.cells.size(), 3u);
    // Columns 0 and 2 both select u and must agree in every respect. The id between them is
    // checked on its own below.
    for (size_t c : {size_t{0}, size_t{2}}) {
      EXPECT_EQ(row.classes[c], want.cls) << "row " << id;
      EXPECT_EQ(row.reals[c], want.real) << "row " << id;
      EXPECT_EQ(row.cells[c], want.text) << "row " << id;
      // Only a real NULL is marked. The empty text of row 6 and the empty blob of row 8 have the
      // same empty cell but a null mark of 0, so the cell alone cannot tell them apart.
      EXPECT_EQ(row.nulls[c], want.cls == DbValueClass::kNull ? 1 : 0) << "row " << id;
    }
    EXPECT_EQ(row.cells[1], std::to_string(id));
    EXPECT_EQ(row.classes[1], DbValueClass::kInteger);
  }
  ASSERT_EQ(db->Fetch(0), DbStatus::kNoData);
  EXPECT_EQ(db->GetRow(row, 0), kError) << "no current row";
  EXPECT_EQ(row.cells.size(), 3u);
  // After the failure the row keeps its three columns but marks them all as null, so the values of
  // row 9 cannot pass for a current row.
  EXPECT_EQ(row.nulls, (std::vector<int32_t>{1, 1, 1}));
}

TEST(DbSqliteTest, GetRowReadsIntegersAsNumbersWithSqlitesText) {
  // Every change of digit count either side of zero, the limits, and a
  // spread of values from a fixed seed; beside each, SQLite's own text of it.
  std::vector<int64_t> values = {0, INT64_MIN, INT64_MAX, INT64_MIN + 1, INT64_MAX - 1};
  // For p = 100 this adds 99, 100, 101 and 999 with their negatives. The bound keeps both 10 * p -
  // 1 and the step p *= 10 inside int64_t; the last p is 10 to the 17th.
  for (int64_t p = 1; p <= INT64_MAX / 10; p *= 10)
    for (const int64_t v : {p - 1, p, p + 1, 10 * p - 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
  uint64_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    // The arithmetic is unsigned, so it wraps around by definition, and the fixed start gives the
    // same values in each run.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // The shift varies the size of the numbers: with i % 64 at 0 all 64 bits stay and the value
    // may be negative, with 63 only 0 or 1 is left.
    values.push_back(static_cast<int64_t>(seed >> (i % 64)));
  }
  TempDir dir;
  const std::string path = dir.File("t.db");
  std::string sql = "create table t (id integer primary key, n integer, u);";
  // No id is given, so SQLite numbers the rows in the order of insertion, and "order by id" later
  // returns them in the order of the vector.
  for (const int64_t v : values)
    sql += "insert into t (n, u) values (" + std::to_string(v) + ", 'x');";
  ASSERT_TRUE(RawExec(path, sql, true));
  auto db = CDB::newDB(DS_SQLITE);
  ASSERT_EQ(db->Connect(SqliteInfo("Database=" + path)), kOk);
  // The same rows are read twice, first with the integers as numbers and then as text only. The
  // cells must be the same in both passes.
  for (const bool as_text : {false, true}) {
    ASSERT_EQ(db->Execute("select n, cast(n as text), u from t order by id", 0), kOk);
    DbRow row;
    // Set by the caller before GetRow, which reads it as a request; hasIntegers is the answer.
    row.integersAsText = as_text;
    for (const int64_t v : values) {
      ASSERT_EQ(db->Fetch(0), kOk);
      ASSERT_EQ(db->GetRow(row, 0), kOk) << db->LastError;
      ASSERT_EQ(row.cells.size(), 3u);
      EXPECT_EQ(row.hasIntegers, !as_text);
      EXPECT_EQ(row.classes[0], DbValueClass::kInteger) << v;
      // Column 1 is the same number cast by SQLite, so this compares the text made for the integer
      // with SQLite's own.
      EXPECT_EQ(row.cells[0], row.cells[1]) << v;
      EXPECT_EQ(row.cells[0], std::to_string(v));
      // When only text is asked for, the number is left at 0, so a caller has to look at
      // hasIntegers before using it.
      EXPECT_EQ(row.integers[0], as_text ? 0 : v);
      EXPECT_EQ(row.cells[2], "x");
      EXPECT_EQ(row.integers[2], 0);
    }
    ASSERT_EQ(db->Fetch(0), DbStatus::kNoData);
  }
}

TEST(DbSqliteTest, GetRowGivesSqlitesTextInEveryEncoding) {
  // Texts of several scripts, with NUL bytes, empty, and bytes that are no
  // UTF-8; in databases that keep their texts in UTF-8 and in UTF-16. Each
  // cell is SQLite's own text, also when read again by GetValue after
  // GetRow on the same row, and keeps its class.
  const std::string texts[] = {"plain", "", "Jos\xC3\xA9 M\xC3\xBCller", "\xE2\x82\xAC 5",
                               "\xF0\x9F\x98\x80", std::string("a\0b", 3), "\xFF\xFE bad",
                               std::string(5000, 'x') + "\xC3\xA9"};
  for (const char* encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
    SCOPED_TRACE(encoding);
    TempDir dir;
    const std::string path = dir.File("t.db");
    std::string sql = std::string("pragma encoding = '") + encoding + "';"
                      "create table t (id integer primary key, s text, n integer);";
    ASSERT_TRUE(RawExec(path, sql, true));
    auto db = CDB::newDB(DS_SQLITE);
    ASSERT_EQ(db->Connect(SqliteInfo("Database=" + path)), kOk);
    // The vector is reused for all inserts. Only the text changes; the second parameter stays 42.
    std::vector<DbParam> params(2);
    params[0].cls = DbValueClass::kText;
    params[1].cls = DbValueClass::kInteger;
    params[1].integer = 42;
    for (const std::string& text : texts) {
      params[0].text = text;
      // The texts are bound because they could not be written into the SQL: RawExec passes a C
      // string, which would end at the NUL byte of "a\0b".
      ASSERT_EQ(db->ExecuteBound("insert into t (s, n) values (?, ?)", params, 0), kOk) << db->LastError;
    }
    ASSERT_EQ(db->Execute("select s, cast(s as text), n from t order by id", 0), kOk);
    DbRow row;
    for (const std::string& text : texts) {
      ASSERT_EQ(db->Fetch(0), kOk);
      ASSERT_EQ(db->GetRow(row, 0), kOk) << db->LastError;
      std::string value;
      int32_t length = 0;
      DbValueClass cls = DbValueClass::kNull;
      double real = 0;
      // The order matters: GetRow has already read the row, and these GetValue calls read the same
      // columns again. A conversion made for one call must not spoil the result of the next.
      ASSERT_EQ(db->GetValue(2, value, length, cls, real, 0), kOk);
      const std::string own(row.cells[1]);  // cast() gives SQLite's own conversion
      // Only here must the text equal the bytes that were bound. The invalid bytes in one of the
      // texts do not survive the way into UTF-16 and back, so for the other encodings SQLite's own
      // cast is the measure.
      if (std::string(encoding) == "UTF-8") {
        EXPECT_EQ(own, text);
      }
      EXPECT_EQ(row.cells[0], own);
      EXPECT_EQ(value, own);
      EXPECT_EQ(cls, DbValueClass::kText);
      EXPECT_EQ(row.classes[0], DbValueClass::kText);
      ASSERT_EQ(db->GetValue(1, value, length, cls, real, 0), kOk);
      EXPECT_EQ(value, own) << "read again after GetRow";
      EXPECT_EQ(cls, DbValueClass::kText);
      // The length counts bytes, not characters: the name with two accented letters has 11
      // characters and 13 bytes.
      EXPECT_EQ(length, static_cast<int32_t>(own.size()));
      EXPECT_EQ(row.cells[2], "42");
    }
    ASSERT_EQ(db->Fetch(0), DbStatus::kNoData);
  }
}

TEST(DbSqliteTest, BoundValuesGoInTheirStorageClasses) {
  TempDir dir;
  const std::string path = dir.File("t.db");
  ASSERT_TRUE(RawExec(path, "create table t (id integer primary key, u);", true));
  auto db = CDB::newDB(DS_SQLITE);
  ASSERT_EQ(db->Connect(SqliteInfo("Database=" + path)), kOk);
  auto param = [](DbValueClass cls, std::string text, int64_t integer = 0, double real = 0) {
    DbParam p;
    p.cls = cls;
    p.text = std::move(text);
    p.integer = integer;
    p.real = real;
    return p;
  };
  // The class decides which field is stored. The real carries the rounded text "0.3" beside the
  // exact double, and the text of the null parameter must not reach the table. Blobs are given as
  // raw bytes, not as the hex that reading returns.
  const DbParam values[] = {
      param(DbValueClass::kInteger, "7", 7),
      param(DbValueClass::kReal, "0.3", 0, 0.1 + 0.2),
      param(DbValueClass::kText, "007"),
      param(DbValueClass::kText, std::string("a\0b", 3)),
      param(DbValueClass::kBlob, std::string("\x00\xff", 2)),
      param(DbValueClass::kBlob, ""),
      param(DbValueClass::kNull, "ignored"),
  };
  // One text, executed again and again (the session keeps it prepared).
  for (const DbParam& p : values)
    ASSERT_EQ(db->ExecuteBound("insert into t (u) values (?)", {p}, 0), kOk) << db->LastError;
  // hex() works on the text of a number, so 7 shows as 37 and 0.3 as 302E33. typeof() tells the
  // empty blob from the NULL, whose hex is empty too.
  EXPECT_EQ(RawQuery(path, "select group_concat(typeof(u) || ':' || hex(u), ',') from t"),
            "integer:37,real:302E33,text:303037,text:610062,blob:00FF,blob:,null:");
  // Finds the row only if the double itself was bound. The text "0.3" would have given another
  // number and a count of 0.
  EXPECT_EQ(RawQuery(path, "select count(*) from t where u = 0.1 + 0.2"), "1");
  // The same text after the table changed; a statement with a result still
  // hands it out; a marker count that differs fails.
  ASSERT_EQ(db->Execute("alter table t add column w text default 'w'", 0), kOk);
  // The table has changed since this text was prepared, so the kept statement has to be prepared
  // anew before it runs.
  ASSERT_EQ(db->ExecuteBound("insert into t (u) values (?)", {values[0]}, 0), kOk) << db->LastError;
  // Seven rows from the loop and the one just added make 8.
  EXPECT_EQ(RawQuery(path, "select count(*) || '/' || min(w) from t"), "8/w");
  // The second round runs the same text after its cursor was closed. The count is 2 because the
  // integer 7 was inserted twice.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(db->ExecuteBound("select count(*) from t where u = ?", {values[0]}, 0), kOk);
    ASSERT_EQ(db->Fetch(0), kOk);
    std::string text;
    int32_t len = 0;
    db->GetData(1, text, len, 0, 0);
    EXPECT_EQ(text, "2");
    db->CloseCursor(0);
  }
  EXPECT_EQ(db->ExecuteBound("insert into t (u) values (?)", {}, 0), kError);
  EXPECT_EQ(db->ExecuteBound("insert into t (u) values (?)", {values[0], values[0]}, 0), kError);
  EXPECT_EQ(db->ExecuteBound("insert into t (u) values (?); delete from t", {values[0]}, 0), kError);
  // Still 8, so none of the three refused calls inserted a row, and the "delete" behind the
  // semicolon did not run either.
  EXPECT_EQ(RawQuery(path, "select count(*) from t"), "8");
}

TEST(DbSqliteTest, SeveralStatementsInOneTextLeaveTheLastResultOpen) {
  TempDir dir;
  const std::string path = dir.File("m.db");
  ASSERT_TRUE(RawExec(path, "pragma user_version = 1", true));
  auto db = CDB::newDB(DS_SQLITE);
  ASSERT_EQ(db->Connect(SqliteInfo("Database=" + path)), kOk);
  // The first two statements have no rows to give, and the comment after the last one must not
  // replace its open result. The rows 1 and 2 come out as 3 and 6.
  ASSERT_EQ(db->Execute("create table a (x integer); insert into a values (1), (2);"
                        "select x * 3 from a order by x; -- trailing comment\n",
                        0),
            kOk)
      << db->LastError;
  std::string text;
  int32_t len = 0;
  ASSERT_EQ(db->Fetch(0), kOk);
  db->GetData(1, text, len, 0, 0);
  EXPECT_EQ(text, "3");
  ASSERT_EQ(db->Fetch(0), kOk);
  db->GetData(1, text, len, 0, 0);
  EXPECT_EQ(text, "6");
  EXPECT_EQ(db->Fetch(0), DbStatus::kNoData);
  // A failing statement in the middle stops the text there.
  EXPECT_EQ(db->Execute("insert into a values (3); insert into nowhere values (1); insert into a values (4)", 0),
            kError);
  // The 3 stays because the statements before the failing one are not undone, and the 4 is absent
  // because the text stopped there.
  EXPECT_EQ(RawQuery(path, "select group_concat(x) from a"), "1,2,3");
  // Empty text and a lone comment are fine and have no result.
  EXPECT_EQ(db->Execute("", 0), kOk);
  EXPECT_EQ(db->Execute("  -- nothing", 0), kOk);
  // A connected session without a result answers kNoData, while an unconnected one answers kError.
  EXPECT_EQ(db->Fetch(0), DbStatus::kNoData);
}

TEST(DbSqliteTest, ExecuteOneRunsNothingOfATextWithTwoStatements) {
  TempDir dir;
  const std::string path = dir.File("one.db");
  // Table x is there to be dropped by one of the cases, so that its survival can be checked at the
  // end.
  ASSERT_TRUE(RawExec(path, "create table a (x integer); insert into a values (1); create table x (y)", true));
  auto db = CDB::newDB(DS_SQLITE);
  ASSERT_EQ(db->Connect(SqliteInfo("Database=" + path)), kOk);
  EXPECT_EQ(db->Dialect().kind, SqlDialect::kSqlite);
  // Further semicolons and comments behind the statement do not count as a second one. Any other
  // text does, even when it would not prepare, and then the first statement must not run either.
  struct Case {
    const char* sql;
    bool runs;
  } cases[] = {
      {"select x from a", true},
      {"select x from a;", true},
      {"select x from a; -- note\n ; /* more */ ;", true},
      {"select x from a where 1; drop table x", false},
      {"select x from a where 1; insert into a values (2)", false},
      {"select x from a where 1; create table z (w)", false},
      {"select x from a where 1; nonsense that does not prepare", false},
  };
  for (const Case& c : cases) {
    const DbStatus status = db->ExecuteOne(c.sql, 0);
    EXPECT_EQ(status, c.runs ? kOk : kError) << c.sql << ": " << db->LastError;
    if (c.runs) {
      ASSERT_EQ(db->Fetch(0), kOk) << c.sql;
      std::string text;
      int32_t len = 0;
      db->GetData(1, text, len, 0, 0);
      EXPECT_EQ(text, "1");
    } else {
      // The nonsense case must give this message too and not a syntax error, so the rest is judged
      // before anything is run.
      EXPECT_NE(db->LastError.find("more than one statement"), std::string::npos) << db->LastError;
    }
    db->CloseCursor(0);
  }
  // One name of the two is left: x was not dropped and z was not created.
  EXPECT_EQ(RawQuery(path, "select count(*) from sqlite_master where name in ('x', 'z')"), "1");
  EXPECT_EQ(RawQuery(path, "select group_concat(x) from a"), "1");
}

TEST(DbSqliteTest, MainSchemaAsOwner) {
  TempDir dir;
  const std::string path = dir.File("o.db");
  ASSERT_TRUE(RawExec(path, "create table t (id integer primary key, v text)", true));
  auto db = CDB::newDB(DS_SQLITE);
  CONN_INFO info = SqliteInfo("Database=" + path);
  // SQLite's own name for the database file that was opened, as opposed to attached ones.
  info.owner = "main";
  ASSERT_EQ(db->Connect(info), kOk);
  EXPECT_EQ(db->Owner(), "main");
  std::vector<TABLE_DESC> tables;
  ASSERT_EQ(db->GetTables(tables, db->Owner(), 0, 1), kOk) << db->LastError;
  ASSERT_EQ(tables.size(), 1u);
  // Owner and table are quoted separately; quoted together they would name a single table with a
  // dot in it.
  EXPECT_EQ(tables[0].NameFullQ(0, 0), "\"main\".\"t\"");
  std::vector<PK_DESC> keys;
  ASSERT_EQ(db->GetPrimaryKeys(keys, "t", db->Owner()), kOk);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].Name(), "id");
  // An unknown schema: an error, read by callers as "no key".
  EXPECT_EQ(db->GetPrimaryKeys(keys, "t", "nosuch"), kError);
  // The vector still held the key "id" from the call before, so the failing call has to empty it.
  // Otherwise a caller would take the old key for that of the unknown schema.
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(db->GetTables(tables, "nosuch", 0, 1), kError);
}

TEST(DbSqliteTest, ColumnsOfTheDatabaseTheOwnerNames) {
  TempDir dir;
  const std::string path = dir.File("o.db");
  ASSERT_TRUE(RawExec(path, "create table t (id integer primary key, v text)", true));
  // Both files have a table t but with different columns, so the names that come back tell which
  // database was read.
  ASSERT_TRUE(RawExec(dir.File("aux.db"), "create table t (other text, \"Zweite Spalte\" real)", true));
  auto db = CDB::newDB(DS_SQLITE);
  ASSERT_EQ(db->Connect(SqliteInfo("Database=" + path)), kOk);
  // The blank in the schema name means that it works only where the session quotes it.
  ASSERT_EQ(db->Execute("attach database '" + dir.File("aux.db") + "' as \"my aux\"", 0), kOk) << db->LastError;
  // Generated columns are read by "select *" and so are listed.
  ASSERT_EQ(db->Execute("create table g (a integer, b integer generated always as (a * 2))", 0), kOk)
      << db->LastError;
  // A schema written in the table name wins over the owner: main."t" with the owner "my aux" gives
  // id and v. Double quotes and square brackets are both understood, and an empty owner finds t in
  // the main database.
  struct Case {
    std::string table, owner;
    std::vector<std::string> columns;
  } cases[] = {
      {"t", "", {"id", "v"}},
      {"t", "main", {"id", "v"}},
      {"t", "my aux", {"other", "Zweite Spalte"}},
      {"\"my aux\".t", "", {"other", "Zweite Spalte"}},
      {"[my aux].[t]", "main", {"other", "Zweite Spalte"}},
      {"main.\"t\"", "my aux", {"id", "v"}},
      {"g", "", {"a", "b"}},
  };
  for (const Case& c : cases) {
    std::vector<FLD_DESC> columns;
    ASSERT_EQ(db->GetColumns(columns, c.table, c.owner), kOk) << db->LastError << " " << c.table;
    std::vector<std::string> names;
    for (const FLD_DESC& f : columns) names.push_back(f.Name());
    EXPECT_EQ(names, c.columns) << c.table << " / " << c.owner;
  }
  std::vector<FLD_DESC> columns;
  ASSERT_EQ(db->GetColumns(columns, "t", "my aux"), kOk);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].sqlType, 12);
  EXPECT_EQ(columns[1].sqlType, 8);
  // Compared without regard to case, since only the type matters here and not how its name is
  // spelled.
  EXPECT_EQ(strcasecmp(columns[1].typeName.c_str(), "real"), 0) << columns[1].typeName;
  // An unknown schema is an error, as for the keys.
  EXPECT_EQ(db->GetColumns(columns, "t", "nosuch"), kError);
  // As with the keys, the two columns of the call before must be gone.
  EXPECT_TRUE(columns.empty());
}

TEST(DbSqliteTest, UnconnectedSessionRefusesEverything) {
  auto db = CDB::newDB(DS_SQLITE);
  std::string text = "x";
  // Start values other than the expected results, so the checks of len for -1 and n for 0 show
  // that the failing calls wrote them.
  int32_t len = 5, n = 5, v = 5;
  StmtId s = 5;
  FLD_DESC f;
  std::vector<PK_DESC> keys;
  std::vector<TABLE_DESC> tables;
  EXPECT_EQ(db->Execute("select 1", 0), kError);
  EXPECT_EQ(db->ExecuteDirect("select 1", 0), kError);
  EXPECT_EQ(db->Fetch(0), kError);
  EXPECT_EQ(db->GetData(1, text, len, 0, 0), kError);
  EXPECT_EQ(len, -1);
  EXPECT_EQ(db->GetDataInt(1, v, 0, 0), kError);
  EXPECT_EQ(db->NumResultColumns(n, 0), kError);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(db->DescribeColumn(0, f, 0), kError);
  EXPECT_EQ(db->CloseCursor(0), kError);
  EXPECT_EQ(db->AllocStatement(s), kError);
  EXPECT_EQ(db->GetPrimaryKeys(keys, "t", ""), kError);
  EXPECT_EQ(db->GetTables(tables, "", 0, 1), kError);
  EXPECT_EQ(db->BeginTransaction(), kError);
  EXPECT_EQ(db->Savepoint("s"), kError);
  EXPECT_EQ(db->LastError, "Not connected to a database");
  // Called on a session that was never connected and then once more, as cleaning up may do without
  // asking first.
  db->Disconnect();
  db->Disconnect();
  std::string fmt;
  // The date format and the quoting do not depend on a database, so they work without a
  // connection.
  EXPECT_EQ(db->GetDateFormatA(fmt), kOk);
  EXPECT_EQ(fmt, "YYYY-MM-DD");
  // The quote inside the name is doubled and the whole is put in quotes, so a"b becomes "a""b".
  EXPECT_EQ(db->QuotedStr("a\"b", 0), "\"a\"\"b\"");
}

TEST(DbSqliteTest, NewDbKinds) {
  EXPECT_EQ(CDB::newDB(DS_SQLITE)->DsType(), DS_SQLITE);
  EXPECT_EQ(CDB::newDB(DS_ODBC)->DsType(), DS_ODBC);
  EXPECT_EQ(CDB::newDB(DS_PGSQL)->DsType(), DS_PGSQL);
  // An unknown kind gives a null pointer, unlike ReplaceSessions, which falls back to SQLite.
  // Callers of newDB have to check for it.
  EXPECT_EQ(CDB::newDB(3), nullptr);
  EXPECT_EQ(CDB::newDB(-1), nullptr);
  EXPECT_EQ(CDB::isOK(DbStatus::kOk), 1);
  // The end of the rows counts as not OK although it is no error, so isOK alone cannot tell the
  // two apart.
  EXPECT_EQ(CDB::isOK(DbStatus::kNoData), 0);
  EXPECT_EQ(CDB::isOK(DbStatus::kError), 0);
}

}  // namespace
