/*
 * Writes a database with one table of generated customers, drawing all rows from one generator
 * seeded by the caller. Each row comes from CustomerRow, has its faults merged into the tally and
 * is then inserted; the first database step that fails ends the run and passes its message back.
 */
#include "bench_table.h"

#include "customer_rows.h"
#include "sqlite_out.h"

bool WriteBenchDatabase(const std::string& path, uint64_t seed, int64_t rows, FaultTally& tally,
                        std::string& error) {
  Rng rng(seed);
  SqliteOut out;
  const bool ok =
      out.Begin(path) &&
      out.Exec(
          "create table bench_customers (id integer primary key, first_name varchar(40), "
          "last_name varchar(60), email varchar(120), phone varchar(30), mobile varchar(30), "
          "street varchar(120), city varchar(60), state varchar(20), zip varchar(12), "
          "country char(3), currency char(4), birth_date date, website varchar(200), "
          "last_login_ip varchar(40), credit_limit integer, status varchar(12), "
          "created_at timestamp, note text)") &&
      out.PrepareInsert(
          "insert into bench_customers values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  if (!ok) {
    error = out.Error();
    return false;
  }
  CustomerInfo info;
  for (int64_t id = 1; id <= rows; ++id) {
    const Row row = CustomerRow(rng, id, info);
    // CustomerRow clears info.faults first, so reusing one info counts each row's faults once.
    tally.Merge(info.faults);
    if (!out.Insert(row)) {
      error = out.Error();
      return false;
    }
  }
  if (!out.Finish()) {
    error = out.Error();
    return false;
  }
  return true;
}
