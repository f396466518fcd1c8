/*
 * Creates a SQLite file from a schema script and opens two separate sessions on it, one for the
 * runs and one for lookups. The raw SQLite helper also lets a test read the file back. Errors are
 * recorded as test failures and not thrown, so execution continues after them.
 */
#include "window_run_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/test_env.h"

std::string SqliteText(const std::string& file, const std::string& sql) {
  sqlite3* raw = nullptr;
  std::string out;
  if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) ADD_FAILURE() << "open " << file;
  char* error = nullptr;
  // It captures nothing, so it converts to the plain function pointer SQLite wants; the string
  // travels through the void pointer. Returning 0 keeps the rows coming.
  auto collect = [](void* p, int n, char** values, char**) {
    auto* s = static_cast<std::string*>(p);
    for (int i = 0; i < n; ++i) *s += values[i] ? values[i] : "NULL";
    return 0;
  };
  if (sqlite3_exec(raw, sql.c_str(), collect, &out, &error) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  sqlite3_close(raw);
  return out;
}

WindowRunFixture::WindowRunFixture(const std::string& schema_sql) {
  settings.SetFilePath(dir.File("veldra.ini"));
  settings.LoadData();
  file = dir.File("window.db");
  // The schema goes in first, so that both sessions open a file that already has its tables.
  SqliteText(file, schema_sql);
  main = Connect();
  lookup = Connect();
  model.libraryPath = testenv::BinaryDir() + "/bin/lib_vld.db";
}

std::unique_ptr<CDB> WindowRunFixture::Connect() {
  std::unique_ptr<CDB> db = CDB::newDB(0);
  CONN_INFO info;
  info.dsType = 0;
  info.mode = 1;
  info.connectionString = "Database=" + file;
  if (!CDB::isOK(db->Connect(info))) ADD_FAILURE() << "connect: " << db->LastError;
  return db;
}
