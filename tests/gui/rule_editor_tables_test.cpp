// The rule editors' table and column combos over tables whose names hold
// blanks, quotes and non-ASCII letters, and a view, on a real SQLite file.

#include <gtest/gtest.h>

#include <memory>

#include "common/db.h"
#include "gui/editor_tables_support.h"
#include "support/temp_dir.h"

namespace {

TEST(RuleEditorTablesTest, AwkwardNamesAndViewsWorkThroughTheCombos) {
  TempDir dir;
  const std::string file = dir.File("shop.db");
  WriteFile(file, "");
  std::unique_ptr<CDB> db = CDB::newDB(DS_SQLITE);
  CONN_INFO info;
  info.mode = 1;
  info.connectionString = "Database=" + file;
  ASSERT_TRUE(CDB::isOK(db->Connect(info))) << db->LastError;
  for (const std::string& sql : editortables::MakeSql()) {
    ASSERT_TRUE(CDB::isOK(db->Execute(sql))) << sql << ": " << db->LastError;
    db->CloseCursor(0);
  }
  editortables::Listing listing;
  listing.orderLines = "\"Order Lines\"";
  listing.sayHi = "\"say \"\"hi\"\"\"";
  listing.mueller = "\"Müller Kunden\"";
  listing.bigOrders = "\"Big Orders\"";
  listing.owner = "main";
  editortables::CheckEditorCombos(*db, dir.File("veldra.ini"), listing);
}

}  // namespace
