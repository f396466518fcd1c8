// The statements of a table's scan on the database servers: the narrow
// select list where the server's plan agrees (PostgreSQL) or "select *"
// where it gives none (MariaDB), and key pages where the driver holds whole
// results in memory (MariaDB), only over keys whose text orders as the
// values do.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scan_query.h"
#include "engine_fixture.h"
#include "server_fixture.h"

namespace {

using enginetest::MakeRule;
using testdb::Server;

class ScanQueryServerTest : public ::testing::TestWithParam<Server> {
 protected:
  void SetUp() override {
    const std::string insert = GetParam().insertSkipping;
    const std::string end = std::string(GetParam().insertSkippingEnd) + ";\n";
    ASSERT_EQ(testdb::SetupLocked(GetParam(), 6131, R"(
      create table if not exists sq_t (id integer primary key, a text, b text);
      create table if not exists sq_r (id double precision primary key, a text);
    )" + insert + R"( sq_t values (1, 'x', 'y'), (2, 'z', null))" + end),
              0);
    db_ = enginetest::Connect(GetParam().dsType, GetParam().connection());
  }

  std::string Q(const std::string& name) const { return GetParam().quote + name + GetParam().quote; }

  ScanSubject Subject(const std::string& table, const Rule& rule) const {
    ScanSubject s;
    s.table = Q(table);
    s.hasKey = true;
    s.key = {"id"};
    s.rules = {&rule};
    return s;
  }

  // The rows `sql` reads.
  int Rows(const std::string& sql) {
    if (!CDB::isOK(db_->ExecuteOne(sql, 0))) {
      ADD_FAILURE() << sql << ": " << db_->LastError;
      return -1;
    }
    int n = 0;
    while (CDB::isOK(db_->Fetch(0))) ++n;
    db_->CloseCursor(0);
    return n;
  }

  std::unique_ptr<CDB> db_;
};

INSTANTIATE_TEST_SUITE_P(Servers, ScanQueryServerTest,
                         ::testing::Values(testdb::Postgres(), testdb::PostgresNative(), testdb::MariaDb()),
                         [](const ::testing::TestParamInfo<Server>& p) { return std::string(p.param.name); });

TEST_P(ScanQueryServerTest, SelectIsNarrowWhereThePlanSaysSo) {
  const Rule rule = MakeRule("sq_t", "a", kCheckIsNull);
  ScanSubject subject = Subject("sq_t", rule);
  subject.where = "b is not null";
  const ScanQuery query(*db_, subject);
  EXPECT_EQ(query.Columns(), Q("id") + ", " + Q("a"));
  const bool plans = db_->Dialect().kind == SqlDialect::kPostgres;
  const std::string list = plans ? Q("id") + ", " + Q("a") : std::string("*");
  EXPECT_EQ(query.Select(), "select " + list + " from " + Q("sq_t") + " where b is not null\n");
  EXPECT_EQ(Rows(query.Select()), 1);
  // A filtered scan is counted (no estimate says what a filter keeps).
  int32_t rows = 0;
  EXPECT_TRUE(query.CountRows(rows));
  EXPECT_EQ(rows, 1);
}

TEST_P(ScanQueryServerTest, KeyPagesWhereTheDriverHoldsWholeResults) {
  const Rule rule = MakeRule("sq_t", "a", kCheckIsNull);
  ScanSubject subject = Subject("sq_t", rule);
  subject.where = "a <> 'q' -- note";
  ScanQuery::Pages pages;
  if (!db_->BuffersWholeResults()) {
    EXPECT_FALSE(ScanQuery(*db_, subject).KeyPages(50, pages));
    EXPECT_TRUE(pages.first.empty());
    return;
  }
  ASSERT_TRUE(ScanQuery(*db_, subject).KeyPages(50, pages));
  const std::string base = "select " + Q("id") + ", " + Q("a") + " from " + Q("sq_t") + " where (a <> 'q' -- note\n)";
  const std::string order = " order by " + Q("id") + " limit 50";
  EXPECT_EQ(pages.first, base + order);
  EXPECT_EQ(pages.next, base + " and " + Q("id") + " > ?" + order);
  EXPECT_EQ(Rows(pages.first), 2);
  // No pages of fewer than one row, nor over a key of approximate numbers
  // (its text may round), nor over a key that cannot be described.
  EXPECT_FALSE(ScanQuery(*db_, subject).KeyPages(0, pages));
  const Rule on_r = MakeRule("sq_r", "a", kCheckIsNull);
  EXPECT_FALSE(ScanQuery(*db_, Subject("sq_r", on_r)).KeyPages(50, pages));
  EXPECT_FALSE(ScanQuery(*db_, Subject("sq_nosuch", on_r)).KeyPages(50, pages));
}

}  // namespace
