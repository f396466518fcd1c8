#pragma once
// One generated customer: the row of the customers table, wrong values
// included, and what the orders and sign-ups made later need of it.

#include <cstdint>
#include <string>

#include "fault_tally.h"
#include "rng.h"
#include "sqlite_out.h"

struct CustomerInfo {
  int64_t id = 0;
  std::string email;     // as stored ("" when NULL or empty)
  std::string currency;  // the country's currency, clean
  int64_t createdDay = 0;
  FaultTally faults;  // the faults planted in this row
};

// The 19 columns of customers, in table order: id, first_name, last_name,
// email, phone, mobile, street, city, state, zip, country, currency,
// birth_date, website, last_login_ip, credit_limit, status, created_at,
// note. Faults are counted in `info.faults` under "customers.<column>: <kind>".
Row CustomerRow(Rng& rng, int64_t id, CustomerInfo& info);
