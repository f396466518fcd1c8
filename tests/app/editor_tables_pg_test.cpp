// The rule editors' table and column lists on the database test servers
// (PostgreSQL and MariaDB, over ODBC): a rule's table without an owner part
// matches the listed table of the session's own schema (the search path's on
// PostgreSQL, the database on MariaDB), a qualified or quoted one its own,
// and names that differ in case are different tables there.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/editor_object_list.h"
#include "app/rule_editor_state.h"
#include "common/db.h"
#include "support/mariadb.h"
#include "support/pg.h"

namespace {

struct EditorServer {
  const char* name;
  bool mariaDb;
  friend void PrintTo(const EditorServer& s, std::ostream* os) { *os << s.name; }
};

class EditorTablesServerTest : public ::testing::TestWithParam<EditorServer> {};

INSTANTIATE_TEST_SUITE_P(Servers, EditorTablesServerTest,
                         ::testing::Values(EditorServer{"PostgreSQL", false}, EditorServer{"MariaDB", true}),
                         [](const ::testing::TestParamInfo<EditorServer>& p) { return std::string(p.param.name); });

TEST_P(EditorTablesServerTest, TablesMatchByIdentityAndColumnsAreListed) {
  const bool my = GetParam().mariaDb;
  // The session's own schema (public, or the database veldra) and another
  // one, editor_pg, each with a table editor_pg_t; beside it Editor_Pg_T.
  if (my)
    ASSERT_EQ(testmy::Sql("drop database if exists editor_pg; create database editor_pg;"
                          "drop table if exists editor_pg_t, Editor_Pg_T;"
                          "create table editor_pg_t (id integer primary key, `Full Name` text);"
                          "create table Editor_Pg_T (k integer);"
                          "create table editor_pg.editor_pg_t (other integer);"),
              0);
  else
    ASSERT_EQ(testpg::Psql("drop schema if exists editor_pg cascade; create schema editor_pg;"
                           "drop table if exists public.editor_pg_t, public.\"Editor_Pg_T\";"
                           "create table public.editor_pg_t (id integer primary key, \"Full Name\" text);"
                           "create table public.\"Editor_Pg_T\" (k integer);"
                           "create table editor_pg.editor_pg_t (other integer);"),
              0);
  std::unique_ptr<CDB> db = CDB::newDB(DS_ODBC);
  CONN_INFO info;
  info.dsType = DS_ODBC;
  info.connectionString = my ? testmy::ConnectionString() : testpg::ConnectionString();
  // Without an owner in the project, and (MariaDB) with the database named
  // as the owner: an unqualified name is the session's own table either way,
  // never the other schema's or database's of the same name.
  const std::vector<std::string> owners = my ? std::vector<std::string>{"", "veldra"} : std::vector<std::string>{""};
  for (const std::string& owner : owners) {
    SCOPED_TRACE("owner '" + owner + "'");
    info.owner = owner;
    ASSERT_TRUE(CDB::isOK(db->Connect(info))) << db->LastError;
    const EditorTableSource source = ListEditorTables(db.get(), false);
    ASSERT_TRUE(source.listed);
    EXPECT_FALSE(source.caselessNames);

    struct Case {
      const char* ruleTable;
      const char* shown;  // the selected entry
      bool missing;
      std::vector<std::string> columns;
    };
    const std::vector<Case> pg_cases = {
        {"editor_pg_t", "\"public\".\"editor_pg_t\"", false, {"id", "Full Name"}},
        {"\"editor_pg_t\"", "\"public\".\"editor_pg_t\"", false, {"id", "Full Name"}},
        {"public.editor_pg_t", "\"public\".\"editor_pg_t\"", false, {"id", "Full Name"}},
        {"Editor_Pg_T", "\"public\".\"Editor_Pg_T\"", false, {"k"}},
        {"EDITOR_PG_T", "EDITOR_PG_T (not found)", true, {}},
        {"editor_pg.editor_pg_t", "editor_pg.editor_pg_t (not found)", true, {"other"}},
    };
    const std::vector<Case> my_cases = {
        {"editor_pg_t", "`veldra`.`editor_pg_t`", false, {"id", "Full Name"}},
        {"`editor_pg_t`", "`veldra`.`editor_pg_t`", false, {"id", "Full Name"}},
        {"veldra.editor_pg_t", "`veldra`.`editor_pg_t`", false, {"id", "Full Name"}},
        {"Editor_Pg_T", "`veldra`.`Editor_Pg_T`", false, {"k"}},
        {"EDITOR_PG_T", "EDITOR_PG_T (not found)", true, {}},
        {"editor_pg.editor_pg_t", "editor_pg.editor_pg_t (not found)", true, {"other"}},
    };
    for (const Case& c : my ? my_cases : pg_cases) {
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
  }
  if (my)
    ASSERT_EQ(testmy::Sql("drop database editor_pg; drop table editor_pg_t, Editor_Pg_T;"), 0);
  else
    ASSERT_EQ(testpg::Psql("drop schema editor_pg cascade;"
                           "drop table public.editor_pg_t, public.\"Editor_Pg_T\";"),
              0);
}

}  // namespace
