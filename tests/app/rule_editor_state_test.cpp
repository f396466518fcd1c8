// The rule editors' state: loading a rule and storing it back, codes outside
// their lists, the value list, the connection and key of the verification
// editor, and the table and column combos (with lists made by hand and with
// the tables of a real SQLite file).

#include "app/rule_editor_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/db.h"
#include "project/enums.h"
#include "support/temp_dir.h"

namespace {

// Compares field by field, so a failure names the field that changed. Rule::Differs alone would
// not do, as it skips enabled and name. A field added to Rule has to be added here too, or its
// loss goes unnoticed.
void ExpectSameRule(const Rule& a, const Rule& b) {
  EXPECT_EQ(a.enabled, b.enabled);
  EXPECT_EQ(a.isVeldra, b.isVeldra);
  EXPECT_EQ(a.not_, b.not_);
  EXPECT_EQ(a.IgnoreCase, b.IgnoreCase);
  EXPECT_EQ(a.CustomConn, b.CustomConn);
  EXPECT_EQ(a.terminate, b.terminate);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.note, b.note);
  EXPECT_EQ(a.table, b.table);
  EXPECT_EQ(a.column, b.column);
  EXPECT_EQ(a.where, b.where);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.from, b.from);
  EXPECT_EQ(a.to, b.to);
  EXPECT_EQ(a.ActParams, b.ActParams);
  EXPECT_EQ(a.Key, b.Key);
  EXPECT_TRUE(a.CustomConnInfo == b.CustomConnInfo);
  EXPECT_EQ(a.level, b.level);
  EXPECT_EQ(a.colCheck, b.colCheck);
  EXPECT_EQ(a.KnownData, b.KnownData);
  EXPECT_EQ(a.opCode, b.opCode);
  EXPECT_EQ(a.Action, b.Action);
}

// kind 0 is a table and 1 a view; the SQLite test below gets 1 for a real view.
TABLE_DESC Table(const std::string& owner, const std::string& name, int32_t kind = 0) {
  TABLE_DESC t(nullptr, owner, name);
  t.kind = kind;
  return t;
}

// A default EditorTableSource has listed false and stands for no connection. Setting listed is
// what makes an absent table count as not found. defaultOwner is the owner assumed for a rule
// table that names none.
EditorTableSource Listed(std::vector<TABLE_DESC> tables, std::string owner = "") {
  EditorTableSource s;
  s.listed = true;
  s.tables = std::move(tables);
  s.defaultOwner = std::move(owner);
  return s;
}

// A rule with every field set to something other than its default, texts
// with bytes that an editor could mangle (blanks at the ends, line feeds,
// quotes, non-ASCII).
Rule FullRule(int32_t kind) {
  Rule r;
  r.enabled = 0;
  r.isVeldra = kind;
  r.not_ = 1;
  r.IgnoreCase = 1;
  r.CustomConn = 1;
  r.terminate = 1;
  r.name = "kept name";
  r.note = " note with blanks ";
  r.table = "customers";
  r.column = "E-Mail";
  r.where = "id > 3\nand x = 'a;b'";
  r.value = "line 1\r\nline 2\t\xc3\xa9";
  r.from = "  1";
  r.to = "9  ";
  r.ActParams = "update x set y = '%VALUE%'";
  // The second name carries its own quotes, which have to come back with it.
  r.Key = {"id", "\"Second Key\""};
  r.CustomConnInfo.dsType = 1;
  r.CustomConnInfo.connectionString = "DSN=other;UID=me";
  r.CustomConnInfo.owner = "sales";
  r.level = 0;
  r.colCheck = kCheckInLibrary;
  // With kCheckInLibrary the value in KnownData is an entry of the library list, so a kLib code
  // belongs here.
  r.KnownData = kLibMonth;
  r.opCode = kOpLike;
  r.Action = kActReplaceAll;
  return r;
}

// Loads and stores without touching a control, for both editor kinds. The three sources make the
// rule's table found, missing or impossible to look up. In none of these cases may the rule's
// spelling give way to the quoted form that the combo shows, such as customers to "customers".
TEST(RuleEditorStateTest, UnchangedRuleIsStoredBackByteForByte) {
  for (int32_t kind = 0; kind <= 1; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const Rule rule = FullRule(kind);
    struct Source {
      const char* name;
      EditorTableSource tables;
      std::vector<std::string> columns;
      bool listed;
    } sources[] = {
        {"listed", Listed({Table("", "orders"), Table("", "customers")}), {"id", "E-Mail"}, true},
        {"not listed", Listed({Table("", "orders")}), {"id"}, true},
        {"no connection", EditorTableSource(), {}, false},
    };
    for (const Source& s : sources) {
      SCOPED_TRACE(s.name);
      RuleEditorState state(kind);
      state.Load(rule, s.tables, CONN_INFO());
      // SetColumns comes after Load: the state does not read columns itself but takes the names
      // from its caller and looks for the loaded rule's column among them.
      state.SetColumns(s.columns, s.listed);
      ExpectSameRule(state.Store(), rule);
      EXPECT_EQ(state.Store().Differs(rule), 0);
    }
  }
}

// Gives the controls values and reads the outcome from a single Store. Choices from lists go in
// through the Select methods, texts and flags straight into public members.
TEST(RuleEditorStateTest, EveryControlIsStored) {
  for (int32_t kind = 0; kind <= 1; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    RuleEditorState state(kind);
    // A new rule has no table to keep, so no extra entry stands before the listed ones and index 1
    // is b.
    state.Load(Rule(), Listed({Table("", "a"), Table("", "b")}), CONN_INFO());
    state.SelectTable(1);
    state.SetColumns({"x", "y"}, true);
    state.SelectColumn(1);
    state.SelectCheck(kCheckKnownData);
    state.SelectOperation(kOpLessEqual);
    state.SelectValueList(kKnownZipCanada);
    state.SelectAction(kActTrimLeft);
    state.value = "v";
    state.from = "f";
    state.to = "t";
    state.note = "n";
    state.where = "w";
    state.actParams = "p";
    state.negate = true;
    state.ignoreCase = true;
    state.terminate = true;
    const Rule r = state.Store();
    EXPECT_EQ(r.isVeldra, kind);
    // A newly picked table is stored in quoted form, while the column below is stored just as it
    // was listed.
    EXPECT_EQ(r.table, "\"b\"");
    EXPECT_EQ(r.column, "y");
    EXPECT_EQ(r.colCheck, kCheckKnownData);
    EXPECT_EQ(r.opCode, kOpLessEqual);
    EXPECT_EQ(r.KnownData, kKnownZipCanada);
    EXPECT_EQ(r.value, "v");
    EXPECT_EQ(r.from, "f");
    EXPECT_EQ(r.to, "t");
    EXPECT_EQ(r.note, "n");
    EXPECT_EQ(r.where, "w");
    EXPECT_EQ(r.not_, 1);
    EXPECT_EQ(r.IgnoreCase, 1);
    // Nothing above sets level, so it keeps the 2 of a new Rule.
    EXPECT_EQ(r.level, 2);
    // The action fields belong to the cleaning editor only.
    EXPECT_EQ(r.Action, kind == 1 ? kActTrimLeft : 0);
    EXPECT_EQ(r.ActParams, kind == 1 ? "p" : "");
    EXPECT_EQ(r.terminate, kind == 1 ? 1 : 0);
  }
}

// A code outside its list opens with no selection and goes back unchanged;
// picking an entry stores the pick.
TEST(RuleEditorStateTest, CodesOutsideTheirListsStayUnlessPicked) {
  // Each row ties a code field to its list: set puts the odd code into the rule, index and select
  // are the state's methods for that list, and field is where Store returns the code. For Action,
  // -5 goes in, the index is -1 and -5 comes out; after the pick, kActTrimBoth is both the index
  // and the stored code.
  struct Case {
    const char* name;
    void (*set)(Rule&);
    int32_t (RuleEditorState::*index)() const;
    void (RuleEditorState::*select)(int32_t);
    int32_t Rule::*field;
    int32_t code;
    int32_t pick;
  } cases[] = {
      {"colCheck 99", [](Rule& r) { r.colCheck = 99; }, &RuleEditorState::CheckIndex,
       &RuleEditorState::SelectCheck, &Rule::colCheck, 99, kCheckIsEmpty},
      {"Action -5", [](Rule& r) { r.Action = -5; }, &RuleEditorState::ActionIndex,
       &RuleEditorState::SelectAction, &Rule::Action, -5, kActTrimBoth},
      {"opCode 9", [](Rule& r) { r.opCode = 9; }, &RuleEditorState::OperationIndex,
       &RuleEditorState::SelectOperation, &Rule::opCode, 9, kOpGreater},
      {"KnownData 42", [](Rule& r) { r.KnownData = 42; r.colCheck = kCheckKnownData; },
       &RuleEditorState::ValueListIndex, &RuleEditorState::SelectValueList, &Rule::KnownData, 42,
       kKnownIpAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rule rule;
    // The cleaning kind is needed for the Action row, because the verification editor does not
    // store a picked action.
    rule.isVeldra = 1;
    c.set(rule);
    RuleEditorState state(1);
    state.Load(rule, EditorTableSource(), CONN_INFO());
    EXPECT_EQ((state.*c.index)(), -1);
    // The loaded code has to be kept apart from the index: storing the index would turn 99 into
    // -1.
    EXPECT_EQ(state.Store().*c.field, c.code);
    // An index outside the list is no pick.
    (state.*c.select)(-1);
    (state.*c.select)(1000);
    EXPECT_EQ(state.Store().*c.field, c.code);
    (state.*c.select)(c.pick);
    EXPECT_EQ((state.*c.index)(), c.pick);
    EXPECT_EQ(state.Store().*c.field, c.pick);
  }
}

// An unknown code is treated like no selection, -1, for which the value edit is shown and the
// operation is not.
TEST(RuleEditorStateTest, UnknownCheckTypeShowsValueEditAndNoOperation) {
  Rule rule;
  rule.colCheck = 99;
  RuleEditorState state(0);
  state.Load(rule, EditorTableSource(), CONN_INFO());
  EXPECT_FALSE(state.Shown(EditorControl::kOperation));
  EXPECT_TRUE(state.Shown(EditorControl::kValueEdit));
}

// Visibility decides what the user sees, not what is stored. If Store skipped hidden fields,
// trying another check type would lose the range; here "to" keeps its 5 and "from" takes the 2
// entered while the range was hidden.
TEST(RuleEditorStateTest, HiddenControlsAreStoredToo) {
  Rule rule;
  rule.isVeldra = 1;
  rule.colCheck = kCheckInRange;
  rule.from = "1";
  rule.to = "5";
  RuleEditorState state(1);
  state.Load(rule, EditorTableSource(), CONN_INFO());
  EXPECT_TRUE(state.Shown(EditorControl::kRange));
  state.SelectCheck(kCheckIsNull);
  EXPECT_FALSE(state.Shown(EditorControl::kRange));
  state.from = "2";
  state.SelectAction(kActSetNull);
  state.actParams = "kept";
  EXPECT_FALSE(state.Shown(EditorControl::kActionParams));
  const Rule r = state.Store();
  EXPECT_EQ(r.from, "2");
  EXPECT_EQ(r.to, "5");
  EXPECT_EQ(r.ActParams, "kept");
}

// KnownData is one field read against two lists, and the check type chooses the list. The rule
// loads with entry 8 of the library list, the currency pick is dropped when the check type
// changes, and the well-known data list opens on the rule's 8 again.
TEST(RuleEditorStateTest, ChangingTheCheckTypeReselectsTheStoredValueListEntry) {
  Rule rule;
  rule.colCheck = kCheckInLibrary;
  rule.KnownData = kLibUsState;  // 8: also a well-known data code
  RuleEditorState state(0);
  state.Load(rule, EditorTableSource(), CONN_INFO());
  ASSERT_EQ(state.ValueListEntries().size(), static_cast<size_t>(kLibraryListCount));
  EXPECT_EQ(state.ValueListEntries()[0], "Country");
  state.SelectValueList(kLibCurrency);
  state.SelectCheck(kCheckKnownData);
  ASSERT_EQ(state.ValueListEntries().size(), static_cast<size_t>(kKnownDataCount));
  EXPECT_EQ(state.ValueListEntries()[0], "URL");
  EXPECT_EQ(state.ValueListIndex(), kLibUsState);
  EXPECT_EQ(state.Store().KnownData, kLibUsState);
}

// Connection index 0 is the main connection and 1 the rule's own. Going to 0 clears the CustomConn
// flag but leaves CustomConnInfo in the rule, so its details are not lost by choosing the default.
TEST(RuleEditorStateTest, DefaultConnectionKeepsTheRulesFormerConnection) {
  CONN_INFO main;
  main.connectionString = "Database=/tmp/main.db";
  Rule rule = FullRule(0);
  RuleEditorState state(0);
  state.Load(rule, EditorTableSource(), main);
  EXPECT_EQ(state.ConnectionIndex(), 1);
  EXPECT_TRUE(state.ConnectionButtonEnabled());
  EXPECT_EQ(state.ConnectionText(), rule.CustomConnInfo.ConInfo());
  state.SelectConnection(0);
  EXPECT_FALSE(state.ConnectionButtonEnabled());
  EXPECT_EQ(state.ConnectionText(), main.ConInfo());
  Rule stored = state.Store();
  EXPECT_EQ(stored.CustomConn, 0);
  EXPECT_TRUE(stored.CustomConnInfo == rule.CustomConnInfo);

  // "Custom" with a connection from the "..." dialog stores that one.
  CONN_INFO chosen;
  chosen.connectionString = "Database=/tmp/other.db";
  state.SelectConnection(1);
  // Going back to index 1 does not bring the rule's former connection into view again: the text
  // stays on the main one until SetCustomConnection supplies another.
  EXPECT_EQ(state.ConnectionText(), main.ConInfo());
  state.SetCustomConnection(chosen);
  stored = state.Store();
  EXPECT_EQ(stored.CustomConn, 1);
  EXPECT_TRUE(stored.CustomConnInfo == chosen);
}

TEST(RuleEditorStateTest, CleaningEditorPassesKeyAndConnectionThrough) {
  const Rule rule = FullRule(1);
  RuleEditorState state(1);
  state.Load(rule, EditorTableSource(), CONN_INFO());
  state.SelectConnection(0);  // no such control here: ignored by Store
  state.SetKey({"other"});
  const Rule r = state.Store();
  // The key set through SetKey is ignored like the connection choice: in the cleaning editor these
  // fields come from the loaded rule.
  EXPECT_EQ(r.Key, rule.Key);
  EXPECT_EQ(r.CustomConn, 1);
  EXPECT_TRUE(r.CustomConnInfo == rule.CustomConnInfo);
}

TEST(RuleEditorStateTest, KeyTextAndKeyChoice) {
  Rule rule;
  RuleEditorState state(0);
  state.Load(rule, Listed({Table("", "t")}), CONN_INFO());
  // An empty Key is a valid state and means the primary key, so the text says so instead of
  // staying blank.
  EXPECT_EQ(state.KeyText(), "<use primary key>");
  state.SetKey({"a", "b", "c"});
  EXPECT_EQ(state.KeyText(), "a, b, c");
  // The key dialog gets the rule as the editor would store it: the table
  // selected now.
  EXPECT_EQ(state.RuleForKeyChoice().table, "\"t\"");
  // The key is stored as separate names; the joined form above is for display, and a name
  // containing a comma could not be split out of it again.
  EXPECT_EQ(state.Store().Key, (std::vector<std::string>{"a", "b", "c"}));
}

// ---- Table and column --------------------------------------------------

TEST(RuleEditorStateTest, TablesMatchByIdentityAndKeepTheRulesSpelling) {
  // Quotes and an owner part are understood before names are compared. So customers and
  // "customers" mean the same table, while sales.orders passes over public.orders at index 0 and
  // takes index 1.
  struct Case {
    const char* ruleTable;
    EditorTableSource source;
    int32_t wantIndex;      // in TableEntries
    const char* wantShown;  // the selected entry's text
  } cases[] = {
      {"customers", Listed({Table("", "a"), Table("", "customers")}), 1, "\"customers\""},
      {"\"customers\"", Listed({Table("", "customers")}), 0, "\"customers\""},
      {"sales.orders", Listed({Table("public", "orders"), Table("sales", "orders")}, "public"), 1,
       "\"sales\".\"orders\""},
      // No owner part: the connection owner's table.
      {"orders", Listed({Table("sales", "orders"), Table("public", "orders")}, "public"), 1,
       "\"public\".\"orders\""},
      // ... or the first of any owner when the connection names none.
      {"orders", Listed({Table("sales", "orders"), Table("public", "orders")}), 0,
       "\"sales\".\"orders\""},
      {"\"Order Lines\"", Listed({Table("", "Order Lines")}), 0, "\"Order Lines\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ruleTable);
    Rule rule;
    rule.table = c.ruleTable;
    RuleEditorState state(0);
    state.Load(rule, c.source, CONN_INFO());
    // ASSERT and not EXPECT, because a wrong index, such as -1, must not be used to read
    // TableEntries below.
    ASSERT_EQ(state.TableIndex(), c.wantIndex);
    EXPECT_EQ(state.TableEntries()[c.wantIndex].text, c.wantShown);
    EXPECT_FALSE(state.TableEntries()[c.wantIndex].missing);
    // A match adds no entry for the rule's own table, so the combo is exactly as long as the
    // source.
    EXPECT_EQ(state.TableEntries().size(), c.source.tables.size());
    // The combo shows the quoted form but the rule keeps its own text, so opening a rule and
    // storing it is not a change.
    EXPECT_EQ(state.Store().table, c.ruleTable);
  }
}

// Loads the same rule against the same list twice, so caselessNames alone decides: Customers is
// marked missing beside customers when it is false and matches when it is true. Even then the rule
// keeps its capital letter.
TEST(RuleEditorStateTest, CaseOnlyMatchesWhereTheDatabaseIgnoresCase) {
  Rule rule;
  rule.table = "Customers";
  EditorTableSource source = Listed({Table("", "customers")});
  RuleEditorState exact(0);
  exact.Load(rule, source, CONN_INFO());
  EXPECT_TRUE(exact.TableEntries()[exact.TableIndex()].missing);

  source.caselessNames = true;
  RuleEditorState caseless(0);
  caseless.Load(rule, source, CONN_INFO());
  EXPECT_EQ(caseless.TableEntries()[caseless.TableIndex()].text, "\"customers\"");
  EXPECT_EQ(caseless.Store().table, "Customers");
}

// An unlisted table gets an entry of its own ahead of the others, which moves them by one: first
// is at 1 and second at 2. The "(not found)" belongs to the entry's text alone, so SelectedTable
// and Store give the bare name.
TEST(RuleEditorStateTest, UnlistedTableStaysAsAMarkedEntry) {
  Rule rule;
  rule.table = "gone";
  rule.column = "c";
  RuleEditorState state(0);
  state.Load(rule, Listed({Table("", "first"), Table("", "second")}), CONN_INFO());
  ASSERT_EQ(state.TableEntries().size(), 3u);
  EXPECT_EQ(state.TableIndex(), 0);
  EXPECT_EQ(state.TableEntries()[0].text, "gone (not found)");
  EXPECT_TRUE(state.TableEntries()[0].missing);
  EXPECT_EQ(state.SelectedTable(), "gone");
  EXPECT_EQ(state.Store().table, "gone");

  // Picking a listed table stores it; picking the kept entry again restores
  // the rule's table.
  state.SelectTable(2);
  EXPECT_EQ(state.Store().table, "\"second\"");
  state.SelectTable(0);
  EXPECT_EQ(state.Store().table, "gone");
}

// An empty table name counts as no choice made yet, not as a missing table. There is no marked
// entry, and index 0 is a real table that Store returns.
TEST(RuleEditorStateTest, NewRuleTakesTheFirstListedTable) {
  RuleEditorState state(0);
  state.Load(Rule(), Listed({Table("", "first"), Table("", "v", 1)}), CONN_INFO());
  EXPECT_EQ(state.TableIndex(), 0);
  // The image follows kind: 11 for the table, 12 for the view.
  EXPECT_EQ(state.TableEntries()[0].image, 11);
  EXPECT_EQ(state.TableEntries()[1].image, 12);
  EXPECT_EQ(state.Store().table, "\"first\"");
  // No column is chosen for it.
  state.SetColumns({"a", "b"}, true);
  EXPECT_EQ(state.ColumnIndex(), -1);
  EXPECT_EQ(state.Store().column, "");
}

// The chosen column outlives a change of table: the test passes in the new table's columns and the
// state looks for the current column among them. At first the marked mpg sits at index 0 and
// pushes id and name to 1 and 2.
TEST(RuleEditorStateTest, UnlistedColumnStaysAcrossTableChanges) {
  Rule rule;
  rule.table = "t";
  rule.column = "mpg";
  RuleEditorState state(0);
  state.Load(rule, Listed({Table("", "t"), Table("", "u")}), CONN_INFO());
  state.SetColumns({"id", "name"}, true);
  ASSERT_EQ(state.ColumnEntries().size(), 3u);
  EXPECT_EQ(state.ColumnIndex(), 0);
  EXPECT_EQ(state.ColumnEntries()[0].text, "mpg (not found)");
  EXPECT_EQ(state.Store().column, "mpg");

  // Another table that has the column: it is selected there, unmarked.
  state.SelectTable(1);
  state.SetColumns({"mpg", "id"}, true);
  EXPECT_EQ(state.ColumnIndex(), 0);
  EXPECT_FALSE(state.ColumnEntries()[0].missing);
  // With a match the marked entry is gone, so two columns give two entries and index 1 is id.
  EXPECT_EQ(state.ColumnEntries().size(), 2u);
  state.SelectColumn(1);
  EXPECT_EQ(state.Store().column, "id");
  // A table without the picked column keeps it, marked.
  state.SelectTable(0);
  state.SetColumns({"name"}, true);
  EXPECT_EQ(state.ColumnEntries()[state.ColumnIndex()].text, "id (not found)");
  EXPECT_EQ(state.Store().column, "id");
  // Going back to t restores the rule's own spelling, not the quoted form that a table new to the
  // rule would get.
  EXPECT_EQ(state.Store().table, "t");
}

// With nothing listed there is nothing to compare against, so the rule's table and column become
// the single entries of their combos, without the mark. Saying "not found" would be wrong where no
// lookup took place.
TEST(RuleEditorStateTest, WithoutConnectionTableAndColumnStayAsTheyAre) {
  Rule rule;
  rule.table = "\"sales\".\"orders\"";
  rule.column = "total";
  RuleEditorState state(0);
  state.Load(rule, EditorTableSource(), CONN_INFO());
  // The false says that the empty list was not read at all, as opposed to a table that was read
  // and lacks the column.
  state.SetColumns({}, false);
  ASSERT_EQ(state.TableEntries().size(), 1u);
  EXPECT_EQ(state.TableEntries()[0].text, rule.table);
  EXPECT_FALSE(state.TableEntries()[0].missing);
  ASSERT_EQ(state.ColumnEntries().size(), 1u);
  EXPECT_EQ(state.ColumnEntries()[0].text, "total");
  const Rule r = state.Store();
  EXPECT_EQ(r.table, rule.table);
  EXPECT_EQ(r.column, "total");
}

// The table list of a real SQLite file: tables, and views only with
// ShowViews; without a connection nothing is listed.
TEST(RuleEditorStateTest, TablesOfASqliteFile) {
  // Declared before db, so the directory is destroyed after the connection that has its file
  // there.
  TempDir dir;
  std::unique_ptr<CDB> db = CDB::newDB(DS_SQLITE);
  CONN_INFO info;
  const std::string path = dir.File("t.db");
  ASSERT_TRUE(WriteFile(path, ""));  // an empty file is an empty database
  info.connectionString = "Database=" + path;
  ASSERT_TRUE(CDB::isOK(db->Connect(info))) << db->LastError;
  for (const char* sql : {"create table customers (id integer primary key, name text)",
                          "create table \"Order Lines\" (id integer)",
                          "create view big_customers as select * from customers"}) {
    ASSERT_TRUE(CDB::isOK(db->Execute(sql))) << db->LastError;
    db->CloseCursor(0);
  }

  EditorTableSource tables = ListEditorTables(db.get(), false);
  ASSERT_TRUE(tables.listed);
  ASSERT_EQ(tables.tables.size(), 2u);
  EditorTableSource views = ListEditorTables(db.get(), true);
  ASSERT_EQ(views.tables.size(), 3u);
  EXPECT_EQ(views.tables[2].Name(), "big_customers");
  EXPECT_EQ(views.tables[2].kind, 1);

  // A view while ShowViews is off is kept, marked; with it on it is listed.
  Rule rule;
  rule.table = "big_customers";
  RuleEditorState off(0);
  off.Load(rule, tables, db->Connection);
  EXPECT_TRUE(off.TableEntries()[off.TableIndex()].missing);
  EXPECT_EQ(off.Store().table, "big_customers");
  RuleEditorState on(0);
  on.Load(rule, views, db->Connection);
  EXPECT_EQ(on.TableEntries()[on.TableIndex()].text, "\"big_customers\"");
  EXPECT_EQ(on.TableEntries()[on.TableIndex()].image, 12);

  // SQLite reads names without regard to case.
  rule.table = "CUSTOMERS";
  // No flag is set by hand here, so the source from ListEditorTables has to bring the caseless
  // matching along.
  RuleEditorState caseless(0);
  caseless.Load(rule, tables, db->Connection);
  EXPECT_FALSE(caseless.TableEntries()[caseless.TableIndex()].missing);

  // The columns of a table as a rule names it, in the table's order.
  std::vector<std::string> names;
  ASSERT_TRUE(ListEditorColumns(db.get(), "customers", names));
  EXPECT_EQ(names, (std::vector<std::string>{"id", "name"}));
  ASSERT_TRUE(ListEditorColumns(db.get(), "\"Order Lines\"", names));
  EXPECT_EQ(names, std::vector<std::string>{"id"});
  // A bare name with a blank in it is accepted as well as the quoted form above.
  ASSERT_TRUE(ListEditorColumns(db.get(), "Order Lines", names));
  // names still holds "id" from the call before. A failed lookup has to empty it, or the columns
  // of one table could be offered for another.
  EXPECT_FALSE(ListEditorColumns(db.get(), "nope", names));
  EXPECT_TRUE(names.empty());
  rule.table = "customers";
  rule.column = "mail";
  RuleEditorState columns(0);
  columns.Load(rule, tables, db->Connection);
  // The order a caller follows: Load settles the table, SelectedTable gives its name without a
  // mark, ListEditorColumns reads its columns, and the names go into SetColumns together with the
  // success flag.
  const bool listed = ListEditorColumns(db.get(), columns.SelectedTable(), names);
  columns.SetColumns(names, listed);
  // id and name from the file plus the marked mail make three.
  ASSERT_EQ(columns.ColumnEntries().size(), 3u);
  EXPECT_EQ(columns.ColumnEntries()[0].text, "mail (not found)");

  db->Disconnect();
  // A closed connection and a null database are both reported through the result, and the unlisted
  // source they give loads as "no connection" does above.
  EXPECT_FALSE(ListEditorColumns(db.get(), "customers", names));
  EXPECT_FALSE(ListEditorTables(db.get(), true).listed);
  EXPECT_FALSE(ListEditorTables(nullptr, true).listed);
}

}  // namespace
