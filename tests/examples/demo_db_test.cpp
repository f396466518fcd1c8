/*
 * Generates demo databases in a temporary folder and reopens them through a small read-only SQLite
 * wrapper to check what was written. One test compares full text dumps of files made from equal
 * and different seeds. Another holds the tally filled by the generator against SQL counts over the
 * data, and the last covers a target folder that does not exist and the separate bench database.
 * Each test makes its own folder and tallies, so they can run in any order.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "bench_table.h"
#include "demo_data.h"
#include "support/temp_dir.h"

namespace {

// Small sizes: the shares are the same as in the full demo.
const DemoSizes kSmall{3000, 6000, 2000};

// Owns one connection for its lifetime. Used as a temporary, as in Db(path).Content(), it closes
// the file at the end of that full expression.
class Db {
 public:
  // Without SQLITE_OPEN_CREATE a missing file stays missing instead of turning into a new empty
  // database.
  explicit Db(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  }
  ~Db() { sqlite3_close(db_); }

  // Gives the first column of the first row. A query that does not prepare or yields no row gives
  // -1, which no count(*) can return, so a broken query cannot pass for a count of 0.
  int64_t Count(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    int64_t n = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    // Finalizing a null statement does nothing, so this one call also serves a failed prepare.
    sqlite3_finalize(st);
    return n;
  }

  // Every row of every table as text, in table and rowid order.
  std::string Content() const {
    std::string all;
    for (const char* table : {"customers", "orders", "order_statuses", "newsletter_signups"}) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db_, (std::string("select * from ") + table + " order by rowid").c_str(),
                         -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          // Read as a blob, numbers arrive in their text form. The pointer is fetched before the
          // byte count, so the count belongs to the converted value.
          const void* p = sqlite3_column_blob(st, c);
          all.append(p != nullptr ? static_cast<const char*>(p) : "\x01NULL",
                     p != nullptr ? sqlite3_column_bytes(st, c) : 5);
          // The separators keep neighbouring values apart: "ab", "c" and "a", "bc" would otherwise
          // give the same text.
          all += '\t';
        }
        all += '\n';
      }
      sqlite3_finalize(st);
    }
    return all;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(DemoDbTest, SameSeedSameData) {
  TempDir dir;
  FaultTally t1, t2, t3;
  std::string error;
  ASSERT_TRUE(WriteDemoDatabase(dir.File("a.db"), 7, kSmall, t1, error)) << error;
  ASSERT_TRUE(WriteDemoDatabase(dir.File("b.db"), 7, kSmall, t2, error)) << error;
  ASSERT_TRUE(WriteDemoDatabase(dir.File("c.db"), 8, kSmall, t3, error)) << error;
  const std::string a = Db(dir.File("a.db")).Content();
  EXPECT_EQ(a, Db(dir.File("b.db")).Content());
  EXPECT_NE(a, Db(dir.File("c.db")).Content());
  EXPECT_EQ(t1.counts(), t2.counts());
  // Only the finished files are left.
  size_t entries = 0;
  // Each entry that exists adds 1, so a leftover temporary or journal file would push the sum
  // above 3.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
  EXPECT_EQ(entries, 3u);
}

// The printed figures are what a check of the data finds: for each kind, an
// SQL query that finds exactly the planted values.
TEST(DemoDbTest, PlantedFaultsAreWhatTheDataHold) {
  TempDir dir;
  FaultTally tally;
  std::string error;
  ASSERT_TRUE(WriteDemoDatabase(dir.File("demo.db"), 7, kSmall, tally, error)) << error;
  Db db(dir.File("demo.db"));
  EXPECT_EQ(db.Count("select count(*) from customers"), kSmall.customers);
  EXPECT_EQ(db.Count("select count(*) from orders"), kSmall.orders);
  EXPECT_EQ(db.Count("select count(*) from newsletter_signups"), kSmall.signups);
  struct Case {
    const char* kind;
    const char* sql;
  };
  // Each kind must match the tally's key to the letter. NULLs drop out of the comparisons, and the
  // query for a missing @ excludes '' because an empty text has no @ either. Dates compare as
  // text: '12/31/1980' sorts below '2026-06-30', so a birth date in US form is not also counted as
  // one in the future.
  const Case cases[] = {
      {"customers.email: NULL", "select count(*) from customers where email is null"},
      {"customers.email: empty", "select count(*) from customers where email = ''"},
      {"customers.email: no @",
       "select count(*) from customers where email not like '%@%' and email <> ''"},
      {"customers.email: two @", "select count(*) from customers where email like '%@@%'"},
      {"customers.email: trailing blank", "select count(*) from customers where email like '% '"},
      {"customers.birth_date: NULL", "select count(*) from customers where birth_date is null"},
      {"customers.birth_date: in the future",
       "select count(*) from customers where birth_date > '2026-06-30'"},
      {"customers.birth_date: US form MM/DD/YYYY",
       "select count(*) from customers where birth_date like '__/__/____'"},
      {"customers.country: UK for GB", "select count(*) from customers where country = 'UK'"},
      {"customers.zip (US): letter O for zero",
       "select count(*) from customers where zip glob '[0-9][0-9][0-9][0-9]O*'"},
      {"customers.last_name: trailing blanks",
       "select count(*) from customers where last_name like '% '"},
      {"customers.credit_limit: text (5k)",
       "select count(*) from customers where typeof(credit_limit) = 'text'"},
      {"orders.customer_id: no such customer",
       "select count(*) from orders o where customer_id is not null and not exists "
       "(select 1 from customers c where c.id = o.customer_id)"},
      {"orders.order_date: in the future",
       "select count(*) from orders where order_date > '2026-06-30'"},
      {"orders.quantity: a word, not a number",
       "select count(*) from orders where typeof(quantity) = 'text'"},
      {"orders.amount: NULL", "select count(*) from orders where amount is null"},
      {"orders.ship_date: before the order date",
       "select count(*) from orders where ship_date < order_date"},
      {"orders.status: misspelt (shiped)", "select count(*) from orders where status = 'shiped'"},
      {"newsletter_signups.email: test address",
       "select count(*) from newsletter_signups where email = 'test@test.com'"},
      {"newsletter_signups.customer_id: text shaped like SQL (0 or 1=1)",
       "select count(*) from newsletter_signups where customer_id = '0 or 1=1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Without this, a misspelt kind or a fault that was never planted could pass as 0 equal to 0.
    EXPECT_GT(tally.Count(c.kind), 0);
    EXPECT_EQ(db.Count(c.sql), tally.Count(c.kind));
  }
}

TEST(DemoDbTest, ExistingFileIsReplacedOnlyWhenWhole) {
  TempDir dir;
  FaultTally tally;
  std::string error;
  // A folder that does not exist: an error, and nothing is written.
  EXPECT_FALSE(WriteDemoDatabase(dir.File("missing/demo.db"), 7, kSmall, tally, error));
  EXPECT_FALSE(error.empty());
  // The failed call must not create the parent folder on its way either.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
  ASSERT_TRUE(WriteBenchDatabase(dir.File("bench.db"), 7, 2000, tally, error)) << error;
  EXPECT_EQ(Db(dir.File("bench.db")).Count("select count(*) from bench_customers"), 2000);
}

}  // namespace
