#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "demo_data.h"
#include "project/project_file.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

struct Demo {
  ProjectProperties properties;
  RuleCollection rules;
  LoadedProject loaded;
};

Demo Load(const std::string& name) {
  Demo d;
  d.loaded =
      LoadProjectFile(testenv::SourceDir() + "/examples/" + name, true, d.properties, d.rules);
  return d;
}

// An error text when `sql` does not prepare on `db`, else "".
std::string Prepares(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  sqlite3_finalize(st);
  return rc == SQLITE_OK ? "" : sqlite3_errmsg(db) + std::string(" in: ") + sql;
}

// `query` with every column reference @'name' replaced by 1, as a run
// replaces it by the row's value.
std::string WithReferencesFilled(std::string query) {
  for (size_t at = query.find("@'"); at != std::string::npos; at = query.find("@'")) {
    const size_t end = query.find('\'', at + 2);
    if (end == std::string::npos) break;
    query.replace(at, end - at + 1, "1");
  }
  return query;
}

TEST(DemoProjectsTest, BetweenThemEveryCheckTypeAndEveryAction) {
  const Demo verify = Load("verify-demo.vdp");
  const Demo clean = Load("clean-demo.vdp");
  for (const Demo* d : {&verify, &clean}) {
    EXPECT_FALSE(d->loaded.unreadable);
    EXPECT_EQ(d->loaded.damagedLines, 0);
    EXPECT_EQ(d->loaded.items, static_cast<int32_t>(d->rules.Count()));
    EXPECT_TRUE(d->loaded.hasConnection);
  }
  EXPECT_EQ(verify.properties.verifyReport, "out/verification-report.html");
  EXPECT_EQ(clean.properties.clearReport, "out/cleaning-report.html");
  std::set<int32_t> checks, actions;
  for (const Rule& r : verify.rules.Rules()) {
    EXPECT_EQ(r.isVeldra, 0) << r.Describe();
    checks.insert(r.colCheck);
  }
  for (const Rule& r : clean.rules.Rules()) {
    EXPECT_EQ(r.isVeldra, 1) << r.Describe();
    checks.insert(r.colCheck);
    actions.insert(r.Action);
  }
  for (int32_t c = 0; c < kCheckTypeCount; ++c) EXPECT_TRUE(checks.count(c)) << CheckTypeName(c);
  for (int32_t a = 0; a < kActionTypeCount; ++a) EXPECT_TRUE(actions.count(a)) << ActionTypeName(a);
}

// Every table, column, filter and query of the demo rules fits the demo
// database, so a run finds what the rules mean and no rule fails on a typo.
TEST(DemoProjectsTest, RulesFitTheDemoDatabase) {
  TempDir dir;
  FaultTally tally;
  std::string error;
  ASSERT_TRUE(WriteDemoDatabase(dir.File("demo.db"), 7, DemoSizes{500, 500, 200}, tally, error))
      << error;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dir.File("demo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  for (const char* name : {"verify-demo.vdp", "clean-demo.vdp"}) {
    const Demo d = Load(name);
    for (const Rule& r : d.rules.Rules()) {
      SCOPED_TRACE(std::string(name) + ": " + r.Describe());
      // Brackets, not double quotes: SQLite reads a double-quoted name that
      // is no column as a text, and would hide a misspelt column.
      std::string columns = "[" + r.column + "]";
      for (const std::string& k : r.Key) columns += ", [" + k + "]";
      EXPECT_EQ(Prepares(db, "select " + columns + " from [" + r.table + "]" +
                                 (r.where.empty() ? "" : " where " + r.where)),
                "");
      if (r.colCheck == kCheckCompareQuery || r.colCheck == kCheckInQueryResult) {
        EXPECT_EQ(Prepares(db, WithReferencesFilled(r.value)), "");
      }
      if (r.Action == kActCustomSql) {
        std::string sql = r.ActParams;
        sql.replace(sql.find("%WHERE%"), 7, "where order_id = 1");
        EXPECT_EQ(Prepares(db, sql), "");
      }
    }
  }
  sqlite3_close(db);
}

}  // namespace
