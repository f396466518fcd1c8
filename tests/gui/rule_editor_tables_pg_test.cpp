// The rule editors' table and column combos over tables whose names hold
// blanks, quotes and non-ASCII letters, and a view, on the PostgreSQL test
// server, over each session kind: the tables of the kind's schema (first on
// the search path), qualified by it.

#include <gtest/gtest.h>

#include <memory>

#include "common/db.h"
#include "gui/editor_tables_support.h"
#include "support/pg.h"
#include "support/temp_dir.h"

namespace {

class RuleEditorTablesPgTest : public testpg::KindTest {};

bool RunAll(CDB& db, const std::vector<std::string>& statements) {
  for (const std::string& sql : statements) {
    const bool ok = CDB::isOK(db.Execute(sql));
    db.CloseCursor(0);
    if (!ok) {
      ADD_FAILURE() << sql << ": " << db.LastError;
      return false;
    }
  }
  return true;
}

TEST_P(RuleEditorTablesPgTest, AwkwardNamesAndViewsWorkThroughTheCombos) {
  TempDir dir;
  std::unique_ptr<CDB> db = CDB::newDB(Kind());
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(CDB::isOK(db->Connect(testpg::Connection(Kind())))) << db->LastError;
  ASSERT_TRUE(RunAll(*db, editortables::DropSql()));
  ASSERT_TRUE(RunAll(*db, editortables::MakeSql()));
  const std::string schema = testpg::KindSchema(Kind());
  const std::string q = "\"" + schema + "\".";
  editortables::Listing listing;
  listing.orderLines = q + "\"Order Lines\"";
  listing.sayHi = q + "\"say \"\"hi\"\"\"";
  listing.mueller = q + "\"Müller Kunden\"";
  listing.bigOrders = q + "\"Big Orders\"";
  listing.owner = schema;
  editortables::CheckEditorCombos(*db, dir.File("veldra.ini"), listing);
  RunAll(*db, editortables::DropSql());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RuleEditorTablesPgTest, ::testing::ValuesIn(testpg::SessionKinds()),
                         testpg::KindLabel);

}  // namespace
