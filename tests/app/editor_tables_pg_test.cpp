// The rule editors' table and column lists on the PostgreSQL test server:
// a rule's table without an owner part matches the listed table of the
// search path's schema, a qualified or quoted one its own, and names that
// differ in case are different tables there.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/editor_object_list.h"
#include "app/rule_editor_state.h"
#include "common/db.h"
#include "support/pg.h"

namespace {

TEST(EditorTablesPgTest, TablesMatchByIdentityAndColumnsAreListed) {
  ASSERT_EQ(testpg::Psql("drop schema if exists editor_pg cascade; create schema editor_pg;"
                         "drop table if exists public.editor_pg_t, public.\"Editor_Pg_T\";"
                         "create table public.editor_pg_t (id integer primary key, \"Full Name\" text);"
                         "create table public.\"Editor_Pg_T\" (k integer);"
                         "create table editor_pg.editor_pg_t (other integer);"),
            0);
  std::unique_ptr<CDB> db = CDB::newDB(DS_ODBC);
  CONN_INFO info;
  info.dsType = DS_ODBC;
  info.connectionString = testpg::ConnectionString();
  ASSERT_TRUE(CDB::isOK(db->Connect(info))) << db->LastError;
  const EditorTableSource source = ListEditorTables(db.get(), false);
  ASSERT_TRUE(source.listed);
  EXPECT_FALSE(source.caselessNames);

  struct Case {
    const char* ruleTable;
    const char* shown;  // the selected entry
    bool missing;
    std::vector<std::string> columns;
  } cases[] = {
      {"editor_pg_t", "\"public\".\"editor_pg_t\"", false, {"id", "Full Name"}},
      {"\"editor_pg_t\"", "\"public\".\"editor_pg_t\"", false, {"id", "Full Name"}},
      {"public.editor_pg_t", "\"public\".\"editor_pg_t\"", false, {"id", "Full Name"}},
      {"Editor_Pg_T", "\"public\".\"Editor_Pg_T\"", false, {"k"}},
      {"EDITOR_PG_T", "EDITOR_PG_T (not found)", true, {}},
      {"editor_pg.editor_pg_t", "editor_pg.editor_pg_t (not found)", true, {"other"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ruleTable);
    Rule rule;
    rule.table = c.ruleTable;
    RuleEditorState state(0);
    state.Load(rule, source, db->Connection);
    ASSERT_GE(state.TableIndex(), 0);
    EXPECT_EQ(state.TableEntries()[state.TableIndex()].text, c.shown);
    EXPECT_EQ(state.TableEntries()[state.TableIndex()].missing, c.missing);
    EXPECT_EQ(state.Store().table, c.ruleTable);
    std::vector<std::string> names;
    ListEditorColumns(db.get(), state.SelectedTable(), names);
    EXPECT_EQ(names, c.columns);
  }
  db->Disconnect();
  ASSERT_EQ(testpg::Psql("drop schema editor_pg cascade;"
                         "drop table public.editor_pg_t, public.\"Editor_Pg_T\";"),
            0);
}

}  // namespace
