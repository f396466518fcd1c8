// The rule editors' table and column combos over tables whose names hold
// blanks, quotes and non-ASCII letters, and a view, on the PostgreSQL test
// server over ODBC: the tables of the search path's schema, qualified by it.

#include <gtest/gtest.h>

#include <memory>

#include "common/db.h"
#include "gui/editor_tables_support.h"
#include "support/pg.h"
#include "support/temp_dir.h"

namespace {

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

TEST(RuleEditorTablesPgTest, AwkwardNamesAndViewsWorkThroughTheCombos) {
  TempDir dir;
  std::unique_ptr<CDB> db = CDB::newDB(DS_ODBC);
  CONN_INFO info;
  info.dsType = DS_ODBC;
  info.connectionString = testpg::ConnectionString();
  ASSERT_TRUE(CDB::isOK(db->Connect(info))) << db->LastError;
  ASSERT_TRUE(RunAll(*db, editortables::DropSql()));
  ASSERT_TRUE(RunAll(*db, editortables::MakeSql()));
  editortables::Listing listing;
  listing.orderLines = "\"public\".\"Order Lines\"";
  listing.sayHi = "\"public\".\"say \"\"hi\"\"\"";
  listing.mueller = "\"public\".\"Müller Kunden\"";
  listing.bigOrders = "\"public\".\"Big Orders\"";
  listing.owner = "public";
  editortables::CheckEditorCombos(*db, dir.File("veldra.ini"), listing);
  RunAll(*db, editortables::DropSql());
}

}  // namespace
