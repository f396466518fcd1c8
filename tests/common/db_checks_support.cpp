/*
 * Checks that a CDB session keeps one contract on whatever database the test parameter's target
 * supplies. SetUp takes connection details from the target and opens `db` with them; a test then
 * builds its tables, mostly through the target, drives `db`, and compares statuses, cell texts and
 * LastError. Changes are often read back through target->Query instead of the calls under test.
 * Statement 0 is usable as soon as the session is connected, while further statements come from
 * AllocStatement and go back through FreeStatement. Cell reads number columns from 1 but
 * DescribeColumn numbers them from 0, and a length of -1 marks NULL.
 */
#include "db_checks_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

// GoogleTest reports a parameterized suite that no program instantiates as a failure; this line
// permits linking these tests without an instantiation.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DbChecks);

namespace {

constexpr DbStatus kOk = DbStatus::kOk;
constexpr DbStatus kNoData = DbStatus::kNoData;
constexpr DbStatus kError = DbStatus::kError;

// The match is exact and case-sensitive and ignores the owner, so a name whose case was folded by
// the database counts as absent.
bool HasTable(const std::vector<TABLE_DESC>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const TABLE_DESC& t) { return t.Name() == name; });
}

}  // namespace

// The order matters: Fresh() yields the connection details, and their dsType selects which kind of
// CDB is created. A fatal assertion here makes GoogleTest skip the test body but still run
// TearDown, which is why TearDown copes with a null `db`.
void DbChecks::SetUp() {
  target = GetParam().make();
  info = target->Fresh();
  db = CDB::newDB(info.dsType);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->Connect(info), kOk) << db->LastError;
  ASSERT_NE(db->Connected, 0);
}

void DbChecks::TearDown() {
  // `db` is null when newDB gave nothing, and also after the connection token test, which destroys
  // the session itself.
  if (db != nullptr) db->Disconnect();
}

// Runs a query and returns one string per row, with cells joined by '|' and NULL shown as <null>,
// so a row of 1 and 'a' becomes "1|a". It uses EXPECT because the fatal ASSERT macros need a
// function returning void. The cursor is closed before returning, leaving the statement ready for
// the next call.
std::vector<std::string> DbChecks::Rows(const std::string& sql, StmtId stmt) {
  std::vector<std::string> rows;
  EXPECT_EQ(db->Execute(sql, stmt), kOk) << db->LastError << "\n" << sql;
  int32_t n = 0;
  db->NumResultColumns(n, stmt);
  std::string text;
  // Any status other than kOk ends the loop, so a failing fetch shows up as missing rows in the
  // caller's comparison.
  while (db->Fetch(stmt) == kOk) {
    std::string row;
    for (int32_t c = 1; c <= n; ++c) {
      int32_t len = 0;
      EXPECT_EQ(db->GetData(c, text, len, stmt, 0), kOk) << db->LastError;
      if (c > 1) row += '|';
      // The text alone cannot tell NULL from an empty string, since both read as ""; the length
      // can, being -1 for NULL and 0 for empty.
      row += len == -1 ? "<null>" : text;
    }
    rows.push_back(row);
  }
  db->CloseCursor(stmt);
  return rows;
}

TEST_P(DbChecks, ExecuteLeavesResultOpenForFetch) {
  ASSERT_TRUE(target->Setup(
      "create table t (id integer primary key, name varchar(20), note varchar(20));"
      "insert into t values (1, 'Ann', 'x'), (2, '', null), (3, 'Cy', 'z');"));
  // The first pass goes through Execute and the second through ExecuteDirect, on the same
  // statement 0. Both must leave the result open in the same way, and the second pass also shows
  // that the statement can be reused after CloseCursor.
  for (int direct = 0; direct < 2; ++direct) {
    const std::string sql = "select id, name, note from t order by id";
    ASSERT_EQ(direct ? db->ExecuteDirect(sql, 0) : db->Execute(sql, 0), kOk) << db->LastError;
    int32_t n = 0;
    ASSERT_EQ(db->NumResultColumns(n, 0), kOk);
    EXPECT_EQ(n, 3);
    // Values that no cell holds, so a GetData that left either output untouched would be noticed.
    std::string text = "stale";
    int32_t len = 99;
    ASSERT_EQ(db->Fetch(0), kOk);
    ASSERT_EQ(db->GetData(2, text, len, 0, 0), kOk);
    EXPECT_EQ(text, "Ann");
    EXPECT_EQ(len, 3);
    ASSERT_EQ(db->Fetch(0), kOk);
    ASSERT_EQ(db->GetData(2, text, len, 0, 0), kOk);
    EXPECT_EQ(text, "");
    EXPECT_EQ(len, 0);  // empty text, not NULL
    ASSERT_EQ(db->GetData(3, text, len, 0, 0), kOk);
    EXPECT_EQ(text, "");
    EXPECT_EQ(len, -1);  // NULL
    // Column 1 is read after columns 2 and 3, so the cells of a row need not be read from left to
    // right.
    int32_t id = 0;
    ASSERT_EQ(db->GetDataInt(1, id, 0, 0), kOk);
    EXPECT_EQ(id, 2);
    // This takes the third and last row. From then on Fetch keeps answering kNoData, however often
    // it is called and even once the cursor is closed, and does not turn into an error.
    ASSERT_EQ(db->Fetch(0), kOk);
    EXPECT_EQ(db->Fetch(0), kNoData);
    EXPECT_EQ(db->Fetch(0), kNoData);
    EXPECT_EQ(db->CloseCursor(0), kOk);
    EXPECT_EQ(db->Fetch(0), kNoData);
  }
  // A count query, as the row source runs it.
  ASSERT_EQ(db->Execute("select count(*) from t", 0), kOk);
  ASSERT_EQ(db->Fetch(0), kOk);
  int32_t count = 0;
  EXPECT_EQ(db->GetDataInt(1, count, 0, 0), kOk);
  EXPECT_EQ(count, 3);
  db->CloseCursor(0);
  // A statement without a result: Fetch finds no row.
  ASSERT_EQ(db->Execute("update t set note = 'y' where id = 2", 0), kOk) << db->LastError;
  EXPECT_EQ(db->Fetch(0), kNoData);
  EXPECT_EQ(target->Query("select note from t where id = 2"), "y");
  // Execute on a statement whose result is still open replaces it.
  ASSERT_EQ(db->Execute("select name from t order by id", 0), kOk);
  // One of three rows is fetched and the cursor stays open on purpose. The next query must return
  // its own single row, not the rest of this scan.
  ASSERT_EQ(db->Fetch(0), kOk);
  EXPECT_EQ(Rows("select id from t where id = 3"), std::vector<std::string>{"3"});
}

// Each case pairs a column type as written in SQL with the sqlType code DescribeColumn must report
// for it. One table holds a column per case, so a mismatch is reported by type name without
// stopping the rest.
TEST_P(DbChecks, TypeCodes) {
  const auto cases = target->TypeCases();
  std::string ddl = "create table typed (";
  // Columns are named by their index, as in "c0 <type>, c1 <type>", so the loop below can derive
  // the expected name from the position alone.
  for (size_t i = 0; i < cases.size(); ++i)
    ddl += (i ? ", c" : "c") + std::to_string(i) + " " + cases[i].first;
  ddl += ")";
  ASSERT_TRUE(target->Setup(ddl)) << ddl;
  ASSERT_EQ(db->Execute("select * from typed", 0), kOk) << db->LastError;
  int32_t n = 0;
  db->NumResultColumns(n, 0);
  ASSERT_EQ(n, static_cast<int32_t>(cases.size()));
  for (int32_t c = 0; c < n; ++c) {
    FLD_DESC f;
    ASSERT_EQ(db->DescribeColumn(c, f, 0), kOk) << db->LastError;
    EXPECT_EQ(f.Name(), "c" + std::to_string(c));
    EXPECT_EQ(f.sqlType, cases[c].second) << cases[c].first;
  }
  FLD_DESC f;
  // Valid positions run from 0 to n - 1, so n and -1 are the nearest ones outside and must be
  // refused.
  EXPECT_EQ(db->DescribeColumn(n, f, 0), kError);
  EXPECT_EQ(db->DescribeColumn(-1, f, 0), kError);
  db->CloseCursor(0);
}

TEST_P(DbChecks, NullsBinaryAndLongValues) {
  ASSERT_TRUE(target->Setup("create table v (id integer primary key, t " + target->LongTextType() + ", b " + target->BinaryType() +
                            ")"));
  // Long enough to show whether one GetData call returns the whole value; both the length and the
  // content are compared below.
  const std::string long_text(150000, 'q');
  // The escapes are the UTF-8 bytes of an accented letter (two bytes) and the euro sign (three). A
  // hex escape swallows every hex digit that follows it, so the spaces after them also end the
  // escapes.
  const std::string odd = "caf\xC3\xA9 \xE2\x82\xAC 'quoted' \"dq\" tab\there";
  std::string sql = "insert into v values (1, '" + long_text + "', null), (2, '";
  // Inside an SQL string literal a single quote is written twice, so 'quoted' goes in as
  // ''quoted''. The double quotes and the tab need no change there.
  for (char c : odd) sql += c == '\'' ? std::string("''") : std::string(1, c);
  sql += "', null), (3, null, null)";
  ASSERT_EQ(db->Execute(sql, 0), kOk) << db->LastError;
  ASSERT_EQ(db->Execute("select t, b from v order by id", 0), kOk) << db->LastError;
  std::string text;
  int32_t len = 0;
  ASSERT_EQ(db->Fetch(0), kOk);
  ASSERT_EQ(db->GetData(1, text, len, 0, 0), kOk) << db->LastError;
  EXPECT_EQ(len, static_cast<int32_t>(long_text.size()));
  EXPECT_EQ(text, long_text);
  ASSERT_EQ(db->Fetch(0), kOk);
  ASSERT_EQ(db->GetData(1, text, len, 0, 0), kOk);
  EXPECT_EQ(text, odd);
  ASSERT_EQ(db->Fetch(0), kOk);
  ASSERT_EQ(db->GetData(1, text, len, 0, 0), kOk);
  EXPECT_EQ(len, -1);
  EXPECT_EQ(text, "");
  db->CloseCursor(0);
  FLD_DESC b;
  // The column is described straight after Execute, with no row fetched, so the binary flag has to
  // come from the result's description and not from a value.
  ASSERT_EQ(db->Execute("select b from v", 0), kOk);
  ASSERT_EQ(db->DescribeColumn(0, b, 0), kOk);
  EXPECT_NE(b.isBinaryBLOB(), 0);
  db->CloseCursor(0);
}

// The key is declared as (c, a) while the table lists a before c. Returning the columns in table
// order would therefore give a, c and fail.
TEST_P(DbChecks, PrimaryKeysInKeyOrder) {
  ASSERT_TRUE(target->Setup(
      "create table k (a integer not null, b varchar(5), c integer not null, primary key (c, a));"
      "create table nokey (a integer, b varchar(5));"));
  const std::string owner = info.owner;
  std::vector<PK_DESC> keys;
  ASSERT_EQ(db->GetPrimaryKeys(keys, "k", owner), kOk) << db->LastError;
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].Name(), "c");
  // keySeq counts from 1 and follows the key's own order, so c has 1 although it is the third
  // column of the table.
  EXPECT_EQ(keys[0].keySeq, 1);
  EXPECT_EQ(keys[1].Name(), "a");
  EXPECT_EQ(keys[1].keySeq, 2);
  // The table as a rule may write it: quoted and qualified.
  const std::string full = DBobj(db.get(), owner, "k").NameFullQ(0, 0);
  // The owner argument is empty here, so whatever owner is needed has to be taken from the
  // qualified name.
  ASSERT_EQ(db->GetPrimaryKeys(keys, full, ""), kOk) << db->LastError;
  EXPECT_EQ(keys.size(), 2u) << full;
  // No key, and no such table: an empty list.
  keys.resize(3);
  // The list was just resized to three blank entries, so an empty result proves that the call
  // clears what the caller passed in. A table without a key is a normal answer, hence kOk.
  const DbStatus none = db->GetPrimaryKeys(keys, "nokey", owner);
  EXPECT_EQ(none, kOk) << db->LastError;
  EXPECT_TRUE(keys.empty());
  // Only the empty list is required for a missing table; the status is deliberately left open.
  db->GetPrimaryKeys(keys, "no_such_table", owner);
  EXPECT_TRUE(keys.empty());
}

TEST_P(DbChecks, TablesAndViews) {
  ASSERT_TRUE(target->Setup(
      "create table t1 (a integer); create table t2 (a integer);"
      "create view v1 as select a from t1;"));
  std::vector<TABLE_DESC> tables, views;
  // The third argument selects the kind, 0 for tables and 1 for views. The last one decides what
  // happens to the list: 1 starts it afresh, 0 appends to it.
  ASSERT_EQ(db->GetTables(tables, db->Owner(), 0, 1), kOk) << db->LastError;
  EXPECT_TRUE(HasTable(tables, "t1"));
  EXPECT_TRUE(HasTable(tables, "t2"));
  EXPECT_FALSE(HasTable(tables, "v1"));
  ASSERT_EQ(db->GetTables(views, db->Owner(), 1, 1), kOk) << db->LastError;
  EXPECT_TRUE(HasTable(views, "v1"));
  EXPECT_FALSE(HasTable(views, "t1"));
  // Appending, as the table list shows tables and then views.
  const size_t before = tables.size();
  ASSERT_EQ(db->GetTables(tables, db->Owner(), 1, 0), kOk);
  // The same view listing was read into `views` just before, so appending must add exactly that
  // many entries to the tables already there.
  EXPECT_EQ(tables.size(), before + views.size());
  // Every listed name reads back through its quoted full name.
  for (const TABLE_DESC& t : tables) {
    // The listing may hold objects other than those this test created, and nothing is assumed
    // about them.
    if (t.Name() != "t1" && t.Name() != "t2" && t.Name() != "v1") continue;
    EXPECT_EQ(db->Execute("select count(*) from " + t.NameFullQ(0, 0), 0), kOk) << db->LastError;
    db->CloseCursor(0);
  }
  // A view's columns are described like a table's.
  ASSERT_EQ(db->Execute("select * from v1", 0), kOk);
  FLD_DESC f;
  ASSERT_EQ(db->DescribeColumn(0, f, 0), kOk);
  EXPECT_EQ(f.Name(), "a");
  db->CloseCursor(0);
}

// Each name breaks a different shortcut: a space, an embedded double quote, a keyword, mixed case,
// a dot that is no separator, and an apostrophe. The name goes through create, insert, split, key
// lookup and describe, and must come back unchanged from each step that returns it.
TEST_P(DbChecks, OddNamesQuoteAndRoundTrip) {
  const std::vector<std::string> names = {"order details", "a\"b", "select", "Mixed Case", "x.y", "it's"};
  const std::string owner = info.owner;
  for (const std::string& name : names) {
    // The column name wraps the table name in quotes after a keyword, so the table a"b gets the
    // column from "a"b", with three quotes inside the name itself.
    const std::string col = "from \"" + name + "\"";
    const std::string ddl = "create table " + db->QuotedStr(name, 0) + " (" + db->QuotedStr(col, 0) +
                            " integer primary key, " + db->QuotedStr("group", 0) + " varchar(10))";
    ASSERT_EQ(db->Execute(ddl, 0), kOk) << db->LastError << "\n" << ddl;
    const DBobj table(db.get(), owner, name);
    ASSERT_EQ(db->Execute("insert into " + table.NameFullQ(0, 0) + " values (7, 'g')", 0), kOk) << db->LastError;

    // The split of the quoted full name gives the parts back.
    std::string o, n;
    // "fallback" is the owner to use when the full name carries none, which is the case where
    // info.owner is empty. For x.y the dot inside the quotes must not be taken for the one between
    // owner and name.
    db->PrepareOwner(o, n, "fallback", table.NameFullQ(0, 0), 1);
    EXPECT_EQ(n, name);
    EXPECT_EQ(o, owner.empty() ? "fallback" : owner);

    std::vector<PK_DESC> keys;
    ASSERT_EQ(db->GetPrimaryKeys(keys, table.NameFullQ(0, 0), owner), kOk) << db->LastError;
    ASSERT_EQ(keys.size(), 1u) << name;
    EXPECT_EQ(keys[0].Name(), col);

    ASSERT_EQ(db->Execute("select * from " + table.NameFullQ(0, 0), 0), kOk) << db->LastError;
    FLD_DESC f;
    ASSERT_EQ(db->DescribeColumn(0, f, 0), kOk);
    EXPECT_EQ(f.Name(), col);
    // NameQ on a described column must quote exactly as QuotedStr does, or SQL built from the two
    // would name different columns.
    EXPECT_EQ(db->QuotedStr(f.Name(), 0), f.NameQ(0));
    ASSERT_EQ(db->Fetch(0), kOk);
    db->CloseCursor(0);
  }
  std::vector<TABLE_DESC> tables;
  ASSERT_EQ(db->GetTables(tables, owner, 0, 1), kOk);
  // The six tables exist side by side by now, and the listing must give their raw names, without
  // quotes and with their case kept.
  for (const std::string& name : names) EXPECT_TRUE(HasTable(tables, name)) << name;
}

// Alternates refused calls with good ones on statement 0: a failure must set LastError and leave
// both the connection and the statement fit for the next call.
TEST_P(DbChecks, ErrorsLeaveTheSessionUsable) {
  ASSERT_TRUE(target->Setup("create table t (id integer primary key)"));
  EXPECT_EQ(db->Execute("selec 1", 0), kError);
  EXPECT_FALSE(db->LastError.empty());
  EXPECT_EQ(db->Execute("select * from missing_table_xyz", 0), kError);
  EXPECT_NE(db->LastError.find("missing_table_xyz"), std::string::npos) << db->LastError;
  // The refused Execute left no result behind, so Fetch reports no row and not a second error.
  EXPECT_EQ(db->Fetch(0), kNoData);
  std::string text;
  int32_t len = 0;
  EXPECT_EQ(db->GetData(1, text, len, 0, 0), kError);
  // The length is set to -1 on failure too, the same mark as for NULL. Only the returned status
  // separates a failed read from a NULL cell.
  EXPECT_EQ(len, -1);
  ASSERT_EQ(db->Execute("insert into t values (1)", 0), kOk);
  EXPECT_EQ(db->Execute("insert into t values (1)", 0), kError);  // duplicate key
  EXPECT_FALSE(db->LastError.empty());
  ASSERT_EQ(db->Execute("select id from t", 0), kOk);
  ASSERT_EQ(db->Fetch(0), kOk);
  EXPECT_EQ(db->GetData(2, text, len, 0, 0), kError);  // no such column
  // The result has one column, so 2 and 0 lie on either side of the valid range. Neither refused
  // read may disturb the current row, as the next read of column 1 shows.
  EXPECT_EQ(db->GetData(0, text, len, 0, 0), kError);
  EXPECT_EQ(db->GetData(1, text, len, 0, 0), kOk);
  EXPECT_EQ(text, "1");
  db->CloseCursor(0);
  // No statement 42 was ever allocated, so both fetching and executing on it are refused.
  // Statement 0 belongs to the session and cannot be freed by a caller.
  EXPECT_EQ(db->Fetch(42), kError);
  EXPECT_EQ(db->Execute("select 1", 42), kError);
  EXPECT_EQ(db->FreeStatement(0), kError);
  std::vector<TABLE_DESC> tables;
  // The kind must be 0 or 1, as used elsewhere here; 7 is refused and not treated as an empty
  // listing.
  EXPECT_EQ(db->GetTables(tables, "", 7, 1), kError);
}

// Keeps two scans open and runs a third query between their fetches. A connection that allowed one
// open result at a time would lose a scan's position here.
TEST_P(DbChecks, PrivateStatementsAreIndependent) {
  ASSERT_TRUE(target->Setup("create table t (id integer); insert into t values (1), (2), (3);"));
  StmtId s1 = -1, s2 = -1;
  ASSERT_EQ(db->AllocStatement(s1), kOk);
  ASSERT_EQ(db->AllocStatement(s2), kOk);
  EXPECT_NE(s1, 0);
  EXPECT_NE(s1, s2);
  ASSERT_EQ(db->Execute("select id from t order by id", 0), kOk);
  // Multiplying by 10 makes the two scans tell themselves apart: when statement 0 is at "2", s1
  // must be at "20".
  ASSERT_EQ(db->Execute("select id * 10 from t order by id", s1), kOk) << db->LastError;
  std::string a, b;
  int32_t len = 0;
  for (const char* want : {"1", "2", "3"}) {
    ASSERT_EQ(db->Fetch(0), kOk);
    ASSERT_EQ(db->Fetch(s1), kOk);
    db->GetData(1, a, len, 0, 0);
    db->GetData(1, b, len, s1, 0);
    EXPECT_EQ(a, want);
    EXPECT_EQ(b, std::string(want) + "0");
    // A lookup on a third statement while both scans are open.
    EXPECT_EQ(Rows("select count(*) from t", s2), std::vector<std::string>{"3"});
  }
  EXPECT_EQ(db->Fetch(0), kNoData);
  EXPECT_EQ(db->FreeStatement(s1), kOk);
  // A freed id must stop working at once, both for executing and for being freed again, while s2
  // is unaffected and can still be freed.
  EXPECT_EQ(db->Execute("select 1", s1), kError);
  EXPECT_EQ(db->FreeStatement(s1), kError);
  EXPECT_EQ(db->FreeStatement(s2), kOk);
  db->CloseCursor(0);
}

// Checks the count on statement 0 and on an allocated one, since both have to report the same. A
// query or a statement without a result to speak of gives -1, which keeps it apart from a change
// that touched 0 rows.
TEST_P(DbChecks, RowsAffectedCountsTheRowsAStatementChanged) {
  ASSERT_TRUE(target->Setup("create table t (id integer, n integer); insert into t values (1, 0), (2, 0), (3, 0);"));
  StmtId s = -1;
  ASSERT_EQ(db->AllocStatement(s), kOk);
  struct Case {
    const char* sql;
    int64_t affected;
  } cases[] = {
      {"update t set n = 1 where id >= 2", 2},
      {"update t set n = 1 where id > 99", 0},  // touched no row
      {"insert into t values (4, 0)", 1},
      {"delete from t where id = 1", 1},
      {"select id from t", -1},  // a query
  };
  for (StmtId stmt : {StmtId{0}, s}) {
    // Both passes must start from the same three rows, because the cases below change the table.
    ASSERT_EQ(db->Execute("delete from t", stmt), kOk) << db->LastError;
    ASSERT_EQ(db->Execute("insert into t values (1, 0), (2, 0), (3, 0)", stmt), kOk) << db->LastError;
    // The cases build on each other in order. With ids 1, 2 and 3, "id >= 2" touches two rows and
    // "id > 99" none; then row 4 is added and row 1 removed, one row each.
    for (const Case& c : cases) {
      ASSERT_EQ(db->Execute(c.sql, stmt), kOk) << db->LastError << "\n" << c.sql;
      // 7 is no expected count, so a call that returned kOk without setting the value would fail
      // the comparison.
      int64_t n = 7;
      EXPECT_EQ(db->RowsAffected(n, stmt), kOk);
      EXPECT_EQ(n, c.affected) << c.sql << " on statement " << stmt;
      db->CloseCursor(stmt);
    }
  }
  // A refused statement and a closed result say nothing.
  int64_t n = 7;
  EXPECT_EQ(db->Execute("update no_such_table set n = 1", s), kError);
  // Asking is no error in itself: the call succeeds and the -1 says that no count is known.
  // CloseCursor discards the count of the update below in the same way.
  EXPECT_EQ(db->RowsAffected(n, s), kOk);
  EXPECT_EQ(n, -1);
  ASSERT_EQ(db->Execute("update t set n = 2", s), kOk);
  EXPECT_EQ(db->CloseCursor(s), kOk);
  EXPECT_EQ(db->RowsAffected(n, s), kOk);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(db->FreeStatement(s), kOk);
}

// The token lets a holder find out that its connection is gone. The test keeps weak pointers only,
// because a shared one would keep the token alive and hide its expiry.
TEST_P(DbChecks, ConnectionTokenLivesAsLongAsTheConnection) {
  std::weak_ptr<const void> first = db->ConnectionToken();
  EXPECT_FALSE(first.expired());
  // Two weak pointers share an owner when neither orders before the other. This compares ownership
  // without locking either of them.
  EXPECT_FALSE(db->ConnectionToken().owner_before(first) || first.owner_before(db->ConnectionToken()))
      << "the same connection keeps its token";
  // Connect is called without a Disconnect first, and replacing the connection must still end the
  // old token.
  ASSERT_EQ(db->Connect(info), kOk) << db->LastError;  // a new connection
  EXPECT_TRUE(first.expired());
  std::weak_ptr<const void> second = db->ConnectionToken();
  EXPECT_FALSE(second.expired());
  db->Disconnect();
  EXPECT_TRUE(second.expired());
  EXPECT_TRUE(db->ConnectionToken().expired());
  ASSERT_EQ(db->Connect(info), kOk) << db->LastError;
  std::weak_ptr<const void> third = db->ConnectionToken();
  // Destroying the session without disconnecting must end the token too. TearDown then finds `db`
  // null and does nothing.
  db.reset();  // the session goes
  EXPECT_TRUE(third.expired());
}

// Wraps each statement in a savepoint so that one refusal undoes that statement alone. The first
// update and the last must survive the duplicate key between them, and the commit must store both.
TEST_P(DbChecks, TransactionWithSavepointKeepsTheOthers) {
  ASSERT_TRUE(target->Setup(
      "create table t (id integer primary key, v varchar(10));"
      "insert into t values (1, 'a'), (2, 'b');"));
  ASSERT_EQ(db->BeginTransaction(), kOk) << db->LastError;
  EXPECT_TRUE(db->InTransaction());
  // Transactions do not nest: a second begin is refused, and the one already open carries on.
  EXPECT_EQ(db->BeginTransaction(), kError);
  const char* statements[] = {"update t set v = 'A' where id = 1", "insert into t values (1, 'dup')",
                              "update t set v = 'B' where id = 2"};
  int ok = 0, refused = 0;
  for (const char* sql : statements) {
    // The same savepoint name serves every pass, since each pass ends by either releasing it or
    // rolling back to it.
    ASSERT_EQ(db->Savepoint("s"), kOk) << db->LastError;
    if (db->Execute(sql, 0) == kOk) {
      ++ok;
      EXPECT_EQ(db->ReleaseSavepoint("s"), kOk) << db->LastError;
    } else {
      ++refused;
      EXPECT_EQ(db->RollbackToSavepoint("s"), kOk) << db->LastError;
    }
  }
  EXPECT_EQ(ok, 2);
  EXPECT_EQ(refused, 1);
  ASSERT_EQ(db->Commit(), kOk) << db->LastError;
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(target->Query("select v from t where id = 1"), "A");
  EXPECT_EQ(target->Query("select v from t where id = 2"), "B");
  // Still the two original rows, so the refused insert left nothing behind.
  EXPECT_EQ(target->Query("select count(*) from t"), "2");

  ASSERT_EQ(db->BeginTransaction(), kOk);
  ASSERT_EQ(db->Execute("update t set v = 'gone'", 0), kOk);
  ASSERT_EQ(db->Rollback(), kOk);
  EXPECT_EQ(target->Query("select v from t where id = 1"), "A");
  EXPECT_EQ(db->Commit(), kError);  // nothing open
  // Back in autocommit: a change is visible at once.
  ASSERT_EQ(db->Execute("update t set v = 'now' where id = 1", 0), kOk);
  EXPECT_EQ(target->Query("select v from t where id = 1"), "now");
}

TEST_P(DbChecks, InjectedStatementFailure) {
  ASSERT_TRUE(target->Setup("create table t (id integer)"));
  DbFaultPlan plan;
  // Statements are counted from 1 starting at InjectFaults. The second insert is refused, and the
  // third goes through, so the fault strikes once and not from there on.
  plan.failStatement = 2;
  db->InjectFaults(plan);
  EXPECT_EQ(db->Execute("insert into t values (1)", 0), kOk);
  EXPECT_EQ(db->Execute("insert into t values (2)", 0), kError);
  EXPECT_EQ(db->LastError, "Injected fault: statement 2 refused");
  EXPECT_EQ(db->Execute("insert into t values (3)", 0), kOk);
  // Rows 1 and 3 are stored. The refused statement never changed the table, as the count for id 2
  // confirms.
  EXPECT_EQ(target->Query("select count(*) from t"), "2");
  EXPECT_EQ(target->Query("select count(*) from t where id = 2"), "0");

  // Starting from a blank plan drops the statement number, leaving the predicate on the SQL text
  // as the only source of refusals.
  plan = DbFaultPlan{};
  plan.refuse = [](const std::string& sql) { return sql.find("values (5)") != std::string::npos; };
  db->InjectFaults(plan);
  EXPECT_EQ(db->Execute("insert into t values (4)", 0), kOk);
  EXPECT_EQ(db->Execute("insert into t values (5)", 0), kError);
  // Rows 1, 3 and 4; the insert of 5 matched the predicate and was refused.
  EXPECT_EQ(target->Query("select count(*) from t"), "3");
}

TEST_P(DbChecks, ConnectionDropMidScan) {
  ASSERT_TRUE(target->Setup("create table t (id integer); insert into t values (1), (2), (3), (4);"));
  ASSERT_TRUE(target->Setup("create table u (id integer); insert into u values (1);"));
  // An open transaction is lost with the connection.
  ASSERT_EQ(db->BeginTransaction(), kOk);
  // This delete is never committed. When the connection drops, the row of u must come back, which
  // the count of 1 further down confirms.
  ASSERT_EQ(db->Execute("delete from u", 0), kOk);
  DbFaultPlan plan;
  // Fetches count from 1, so rows 1 and 2 arrive and the third fetch loses the connection with row
  // 3 unread.
  plan.dropAtFetch = 3;
  db->InjectFaults(plan);
  ASSERT_EQ(db->Execute("select id from t order by id", 0), kOk);
  EXPECT_EQ(db->Fetch(0), kOk);
  EXPECT_EQ(db->Fetch(0), kOk);
  EXPECT_EQ(db->Fetch(0), kError);
  EXPECT_EQ(db->LastError, "SQLSTATE 08S01: Communication link failure (injected)");
  // The drop must also reset the session's own state. A caller that saw Connected or InTransaction
  // still set would go on using a transaction that no longer exists.
  EXPECT_EQ(db->Connected, 0);
  EXPECT_FALSE(db->InTransaction());
  std::string text;
  int32_t len = 0;
  EXPECT_EQ(db->GetData(1, text, len, 0, 0), kError);
  EXPECT_EQ(len, -1);
  EXPECT_EQ(db->Fetch(0), kError);
  EXPECT_EQ(db->Execute("select 1", 0), kError);
  EXPECT_EQ(db->LastError, "Not connected to a database");
  EXPECT_EQ(target->Query("select count(*) from u"), "1");
  // Connecting again works.
  db->InjectFaults(DbFaultPlan{});
  // The session reconnects from the details it keeps in Connection, as a caller without the
  // original info would have to.
  ASSERT_EQ(db->Connect(db->Connection), kOk) << db->LastError;
  EXPECT_EQ(Rows("select count(*) from t"), std::vector<std::string>{"4"});
}

// Kills a child process in the middle of a large transaction and checks that the database shows
// none of it. A real process is needed because an orderly Disconnect or destructor would not leave
// the work abandoned in the same way.
TEST_P(DbChecks, KilledProcessLeavesDatabaseAsItWas) {
  ASSERT_TRUE(target->Setup(
      "create table t (id integer primary key, v varchar(200));"
      "insert into t values (1, 'a'), (2, 'b'), (3, 'c');"));
  // Output still buffered at the fork would exist in both processes and could be written twice, so
  // the buffers are emptied first.
  fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child: its own session, many changes inside one transaction (more
    // than the cache holds, so they reach the database file), then killed
    // before it can commit. Nothing of the parent's is touched.
    std::unique_ptr<CDB> child = CDB::newDB(info.dsType);
    // Each step has its own exit code, which the parent prints if the child ends without the
    // signal. _exit is used so that the child runs none of the exit handlers inherited from the
    // parent.
    if (child->Connect(info) != kOk) _exit(2);
    // These statements come from the target and run before the transaction opens, so they are not
    // part of what has to be undone.
    for (const std::string& sql : target->CrashPrelude())
      if (child->Execute(sql, 0) != kOk) _exit(3);
    if (child->BeginTransaction() != kOk) _exit(4);
    if (child->Execute("update t set v = 'changed'", 0) != kOk) _exit(5);
    if (child->Execute("delete from t where id = 2", 0) != kOk) _exit(6);
    const std::string pad(150, 'p');
    // Ids run from 100 to 3099, clear of the existing 1 to 3. The padding alone comes to 3000 *
    // 150 = 450,000 bytes.
    for (int i = 0; i < 3000; ++i) {
      if (child->Execute("insert into t values (" + std::to_string(100 + i) + ", '" + pad + "')", 0) != kOk)
        _exit(7);
    }
    // SIGKILL cannot be caught, so no cleanup code of the child runs. The exit after it is reached
    // only if raising the signal fails.
    raise(SIGKILL);
    _exit(8);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child that exited by itself failed at one of its steps, and the test would prove nothing, so
  // it stops here with the code.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  target->CheckAfterKill();
  // The server (or SQLite's journal) undoes the unfinished transaction; a
  // session reading afterwards sees the rows as they were.
  std::unique_ptr<CDB> after = CDB::newDB(info.dsType);
  ASSERT_EQ(after->Connect(info), kOk) << after->LastError;
  db->Disconnect();
  // The new session takes the place of the old one, so that Rows reads through it and TearDown
  // disconnects it.
  db = std::move(after);
  EXPECT_EQ(Rows("select id, v from t order by id"), (std::vector<std::string>{"1|a", "2|b", "3|c"}));
  EXPECT_EQ(target->Query("select count(*) from t"), "3");
}

TEST_P(DbChecks, BoundParametersAreData) {
  ASSERT_TRUE(target->Setup(
      "create table p (id integer primary key, name varchar(200));"
      "insert into p values (1, 'Ann'), (2, 'it''s'), (3, 'Cy');"));
  using Params = std::vector<std::optional<std::string>>;
  auto first = [&](const std::string& sql, const Params& params) -> std::string {
    if (db->ExecuteParams(sql, params, 0) != kOk) return "error: " + db->LastError;
    std::string text;
    int32_t len = 0;
    if (db->Fetch(0) != kOk) return "<none>";
    db->GetData(1, text, len, 0, 0);
    db->CloseCursor(0);
    return len == -1 ? "<null>" : text;
  };
  EXPECT_EQ(first("select name from p where id = ?", {"2"}), "it's");
  // The bound value holds one plain apostrophe; doubling it is a matter of SQL literals and would
  // make this match nothing.
  EXPECT_EQ(first("select count(*) from p where name = ?", {"it's"}), "1");
  // Text that would change a spliced statement stays a value.
  EXPECT_EQ(first("select count(*) from p where name = ?", {"x' or '1'='1"}), "0");
  EXPECT_EQ(first("select count(*) from p where name = ?", {"'); drop table p; --"}), "0");
  EXPECT_EQ(first("select count(*) from p where name = ?", {std::string(10000, 'q')}), "0");
  // An empty optional is bound as NULL, which is different from binding an empty string.
  EXPECT_EQ(first("select ?", {std::nullopt}), "<null>");
  // A value that is no number, against a number column: no match or a
  // refusal, never every row.
  const std::string r = first("select count(*) from p where id = ?", {"0 or 1=1"});
  // rfind with position 0 tests for a prefix. Databases differ on comparing such text with a
  // number, so both outcomes pass; a count of 3 would mean the text had been run as a condition.
  EXPECT_TRUE(r == "0" || r.rfind("error: ", 0) == 0) << r;
  EXPECT_EQ(target->Query("select count(*) from p"), "3");
  // The marker count must match.
  EXPECT_EQ(db->ExecuteParams("select name from p where id = ?", {}, 0), kError);
  // The session stays usable, and a plain statement after a bound one works.
  EXPECT_EQ(Rows("select id from p where id = 3"), std::vector<std::string>{"3"});
}

namespace {

std::vector<std::string> ColumnNames(const std::vector<FLD_DESC>& columns) {
  std::vector<std::string> names;
  for (const FLD_DESC& c : columns) names.push_back(c.Name());
  return names;
}

}  // namespace

TEST_P(DbChecks, ColumnsInTheTablesOrderWithTheirTypes) {
  const auto cases = target->TypeCases();
  // Names in an order that no sorting gives back.
  std::string ddl = "create table typed (";
  std::vector<std::string> expected;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Numbers count down, so three cases give c3, c2, c1 and then z. Neither ascending nor
    // descending order by name produces that sequence.
    const std::string name = "c" + std::to_string(cases.size() - i);
    expected.push_back(name);
    ddl += (i ? ", " : "") + name + " " + cases[i].first;
  }
  ddl += ", z integer not null)";
  expected.push_back("z");
  ASSERT_TRUE(target->Setup(ddl)) << ddl;
  // Two blank entries to begin with: GetColumns must replace the list, not add to it.
  std::vector<FLD_DESC> columns(2);
  ASSERT_EQ(db->GetColumns(columns, "typed", info.owner), kOk) << db->LastError;
  EXPECT_EQ(ColumnNames(columns), expected);
  // Fatal because the loop below indexes `columns` by case; the extra one is z.
  ASSERT_EQ(columns.size(), cases.size() + 1);
  // The listing agrees with what a "select *" describes.
  ASSERT_EQ(db->Execute("select * from typed", 0), kOk) << db->LastError;
  for (size_t i = 0; i < cases.size(); ++i) {
    FLD_DESC described;
    ASSERT_EQ(db->DescribeColumn(static_cast<int32_t>(i), described, 0), kOk);
    EXPECT_EQ(columns[i].sqlType, cases[i].second) << cases[i].first;
    EXPECT_EQ(columns[i].sqlType, described.sqlType) << cases[i].first;
  }
  db->CloseCursor(0);
  // Only z was declared "not null"; the columns from the type cases carry no such constraint and
  // report 1.
  EXPECT_EQ(columns.back().nullable, 0);
  EXPECT_EQ(columns.front().nullable, 1);
}

TEST_P(DbChecks, ColumnsOfOddlyNamedTablesAndViews) {
  struct Case {
    std::string table;
    std::vector<std::string> columns;
  };
  const std::vector<Case> cases = {
      {"Order Lines", {"line no", "Qty", "unit price"}},
      {"a\"b", {"x\"y", "it's"}},
      {"x.y", {"select", "from"}},
      {"Größe", {"Straße", "名前", "id"}},
      {"t_1", {"b", "a"}},
  };
  for (const Case& c : cases) {
    std::string ddl = "create table " + db->QuotedStr(c.table) + " (";
    for (size_t i = 0; i < c.columns.size(); ++i)
      ddl += (i ? ", " : "") + db->QuotedStr(c.columns[i]) + " varchar(10)";
    ddl += ")";
    ASSERT_EQ(db->Execute(ddl, 0), kOk) << db->LastError << "\n" << ddl;
    const DBobj table(db.get(), info.owner, c.table);
    // The table as a rule may write it: quoted, qualified, and plain when
    // nothing in the name needs quotes.
    std::vector<std::string> forms = {table.NameQ(0), table.NameFullQ(0, 0)};
    // Only a dot or a double quote rules out the plain form, as these have a meaning of their own
    // in a written name. A name with a space or a non-ASCII letter is tried plain as well.
    if (c.table.find_first_of(".\"") == std::string::npos) forms.push_back(c.table);
    for (const std::string& form : forms) {
      std::vector<FLD_DESC> columns;
      ASSERT_EQ(db->GetColumns(columns, form, info.owner), kOk) << db->LastError << "\n" << form;
      EXPECT_EQ(ColumnNames(columns), c.columns) << form;
    }
  }
  // "t_1" must not also list a table whose name only matches it as a pattern.
  ASSERT_TRUE(target->Setup("create table tx1 (other integer)"));
  // In an SQL LIKE pattern an underscore matches any one character, so t_1 would also find tx1 and
  // bring in its column "other".
  std::vector<FLD_DESC> columns;
  ASSERT_EQ(db->GetColumns(columns, "t_1", info.owner), kOk);
  EXPECT_EQ(ColumnNames(columns), (std::vector<std::string>{"b", "a"}));

  // A view lists the columns it selects, in its order.
  ASSERT_TRUE(target->Setup("create view \"Line View\" as select \"unit price\", \"line no\" from \"Order Lines\""));
  // The view picks two of the three columns and in reverse, so listing the underlying table's
  // columns would not match.
  ASSERT_EQ(db->GetColumns(columns, "\"Line View\"", info.owner), kOk) << db->LastError;
  EXPECT_EQ(ColumnNames(columns), (std::vector<std::string>{"unit price", "line no"}));
}

// Separates "nothing found" from "could not look": an unknown table gives kOk, while a blank name
// or a closed connection gives kError. The list ends up empty in each case, whatever it held
// before.
TEST_P(DbChecks, ColumnsOfAMissingTableAreNone) {
  std::vector<FLD_DESC> columns(1);
  EXPECT_EQ(db->GetColumns(columns, "no_such_table", info.owner), kOk) << db->LastError;
  EXPECT_TRUE(columns.empty());
  columns.resize(1);
  EXPECT_EQ(db->GetColumns(columns, "  ", info.owner), kError);
  EXPECT_TRUE(columns.empty());
  EXPECT_EQ(db->LastError, "No table name given");
  db->Disconnect();
  EXPECT_EQ(db->GetColumns(columns, "t", info.owner), kError);
  EXPECT_TRUE(columns.empty());
}

namespace {

// The cells of the current row of `stmt` read one by one through GetValue,
// as "class:text" per column ("null" for a NULL), reals with their exact
// value.
std::vector<std::string> CellsOneByOne(CDB& db, int32_t n, StmtId stmt) {
  std::vector<std::string> out;
  for (int32_t c = 1; c <= n; ++c) {
    std::string text;
    int32_t len = 0;
    // The starting class and the -1 are placeholders that GetValue is expected to overwrite.
    DbValueClass cls = DbValueClass::kText;
    double real = -1;
    EXPECT_EQ(db.GetValue(c, text, len, cls, real, stmt), DbStatus::kOk) << db.LastError;
    // A cell becomes "class:text:real", with the real written by std::to_string, so 2.5 ends in
    // "2.500000". NULL collapses to "null", whatever the other outputs hold.
    out.push_back(len == -1 ? "null" : std::to_string(static_cast<int>(cls)) + ":" + text + ":" +
                                           std::to_string(real));
  }
  return out;
}

// Writes a whole row in the same form as CellsOneByOne, so the two can be compared directly. It
// also checks that the two ways a row marks NULL, the flag and the class, agree in every column.
std::vector<std::string> CellsOfRow(const DbRow& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.cells.size(); ++i) {
    EXPECT_EQ(row.nulls[i] != 0, row.classes[i] == DbValueClass::kNull) << "column " << i + 1;
    out.push_back(row.nulls[i] ? "null"
                               : std::to_string(static_cast<int>(row.classes[i])) + ":" +
                                     std::string(row.cells[i]) + ":" + std::to_string(row.reals[i]));
  }
  return out;
}

}  // namespace

TEST_P(DbChecks, GetRowReadsEveryCellAsGetValueDoes) {
  ASSERT_TRUE(target->Setup("create table g (id integer primary key, t varchar(40), n bigint, x double precision, b " +
                            target->BinaryType() + ")"));
  auto text = [](std::string t) {
    DbParam p;
    p.text = std::move(t);
    return p;
  };
  auto null = [] {
    DbParam p;
    p.cls = DbValueClass::kNull;
    return p;
  };
  DbParam blob;
  blob.cls = DbValueClass::kBlob;
  // The length is given explicitly because the first byte is zero and would otherwise end the
  // string at once.
  blob.text = std::string("\x00\xff\x10", 3);
  // Values of every kind, a NULL in each column, the empty text.
  const std::vector<std::vector<DbParam>> rows = {
      {text("1"), text("Ann"), text("7"), text("2.5"), blob},
      {text("2"), text(""), text("-12"), text("0.1"), null()},
      {text("3"), null(), null(), null(), null()},
      {text("4"), text("caf\xC3\xA9 'q' \"d\""), text("9000000000"), text("-1e10"), blob},
  };
  // Between them the rows hold an empty text next to a real NULL and a number beyond 32 bits,
  // 9000000000, the places where reading by row and by cell could easily differ.
  for (const auto& r : rows)
    ASSERT_EQ(db->ExecuteBound("insert into g (id, t, n, x, b) values (?, ?, ?, ?, ?)", r, 0), kOk) << db->LastError;

  DbRow row;
  ASSERT_EQ(db->Execute("select id, t, n, x, b from g order by id", 0), kOk) << db->LastError;
  size_t seen = 0;
  while (db->Fetch(0) == kOk) {
    ASSERT_EQ(db->GetRow(row, 0), kOk) << db->LastError;
    ASSERT_EQ(row.cells.size(), 5u);
    // Read the row first: reading the cells one by one must leave the
    // views of the row as they were.
    const std::vector<std::string> whole = CellsOfRow(row);
    EXPECT_EQ(whole, CellsOneByOne(*db, 5, 0)) << "row " << seen + 1;
    EXPECT_EQ(CellsOfRow(row), whole) << "row " << seen + 1;
    ++seen;
  }
  EXPECT_EQ(seen, rows.size());
  // After the last row there is none to read: every cell reads as NULL.
  EXPECT_EQ(db->GetRow(row, 0), kError);
  // Even on failure the row is resized to the five columns and marked NULL throughout, so a caller
  // cannot mistake the last row's values for new ones.
  ASSERT_EQ(row.cells.size(), 5u);
  EXPECT_EQ(CellsOfRow(row), std::vector<std::string>(5, "null"));

  // A narrower result on the same statement, read into the same row.
  ASSERT_EQ(db->Execute("select t, id from g where id = 1", 0), kOk) << db->LastError;
  ASSERT_EQ(db->Fetch(0), kOk);
  ASSERT_EQ(db->GetRow(row, 0), kOk) << db->LastError;
  // The row object still had five cells from the previous result; it must shrink to two, and below
  // it grows to six.
  ASSERT_EQ(row.cells.size(), 2u);
  EXPECT_EQ(row.cells[0], "Ann");
  EXPECT_EQ(row.cells[1], "1");
  EXPECT_EQ(CellsOfRow(row), CellsOneByOne(*db, 2, 0));
  // And a wider one again.
  ASSERT_EQ(db->Execute("select id, t, n, x, b, t from g where id = 2", 0), kOk) << db->LastError;
  ASSERT_EQ(db->Fetch(0), kOk);
  ASSERT_EQ(db->GetRow(row, 0), kOk) << db->LastError;
  ASSERT_EQ(row.cells.size(), 6u);
  EXPECT_EQ(CellsOfRow(row), CellsOneByOne(*db, 6, 0));
  EXPECT_EQ(row.nulls[1], 0) << "the empty text is no NULL";
  EXPECT_EQ(row.cells[1], "");
  db->CloseCursor(0);

  // Statements that cannot give a row.
  EXPECT_EQ(db->GetRow(row, 77), kError);
  EXPECT_EQ(db->LastError, "Invalid statement 77");
  StmtId other = -1;
  ASSERT_EQ(db->AllocStatement(other), kOk);
  // The id is valid but there is no result to read, a different refusal from the unknown statement
  // 77.
  EXPECT_EQ(db->GetRow(row, other), kError) << "nothing executed there";
  db->FreeStatement(other);
  db->Disconnect();
  EXPECT_EQ(db->GetRow(row, 0), kError);
  // Once disconnected, the message names the missing connection and not the statement.
  EXPECT_EQ(db->LastError, "Not connected to a database");
}
