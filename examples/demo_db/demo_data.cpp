/*
 * Writes the demo database from a single seeded generator: customers, order statuses, orders,
 * newsletter sign-ups, then indexes and a final count. Customers must come first, because each
 * order and sign-up picks one from the CustomerInfo list kept in memory and takes its details from
 * there. Planted faults go into the caller's tally as the rows are made, while shared e-mail
 * addresses are counted by a query once the table is filled. The first database step that fails
 * ends the run with SqliteOut's message.
 */
#include "demo_data.h"

#include <cstdio>
#include <vector>

#include "calendar.h"
#include "customer_rows.h"
#include "reference_lists.h"
#include "sqlite_out.h"

namespace {

// The data are as of this day; "future" dates lie after it.
const int64_t kAsOf = DaysFromCivil(2026, 6, 30);
// The floor for order dates; a customer created later starts at their own createdDay.
const int64_t kFirstOrder = DaysFromCivil(2019, 1, 1);

// OrderRow turns this text back into a double to round an amount to cents: 3 * 19.99 becomes the
// double nearest 59.97, without the error of the product.
std::string Money(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// The tables declare no foreign keys and no NOT NULL, and SQLite enforces neither varchar lengths
// nor, outside an integer primary key, these column types, so the wrong values can be stored.
// Column order must match the order in which the row builders push cells. newsletter_signups has
// no primary key, which lets exact copies in.
const char* kSchema = R"(
create table customers (
  id integer primary key,
  first_name varchar(40),
  last_name varchar(60),
  email varchar(120),
  phone varchar(30),
  mobile varchar(30),
  street varchar(120),
  city varchar(60),
  state varchar(20),
  zip varchar(12),
  country char(3),
  currency char(4),
  birth_date date,
  website varchar(200),
  last_login_ip varchar(40),
  credit_limit integer,
  status varchar(12),
  created_at timestamp,
  note text
);
create table order_statuses (
  code varchar(12) primary key,
  description varchar(80),
  sort_order integer
);
create table orders (
  order_id integer primary key,
  customer_id integer,
  order_date date,
  ship_date date,
  quantity integer,
  unit_price real,
  amount decimal(12,2),
  currency char(4),
  status varchar(12),
  discount_code varchar(20),
  comment text
);
create table newsletter_signups (
  email varchar(120),
  signed_up date,
  source varchar(10),
  customer_id integer,
  token blob
);
)";

// Needs at least one customer to pick from. Currency and earliest date come from the customer
// picked here, even when the stored customer_id is made wrong.
Row OrderRow(Rng& rng, FaultTally& t, int64_t orderId, const std::vector<CustomerInfo>& customers) {
  const CustomerInfo& c = customers[rng.Below(customers.size())];
  Row row;
  row.push_back(Cell::Int(orderId));

  // customer_id: an order whose customer was deleted, or none at all.
  switch (PickFault(rng, t, "orders.customer_id", {{"no such customer", 3}, {"NULL", 1}})) {
    case 0:
      // Ids run from 1 to customers.size() without gaps, so this lies beyond them all: with 2000
      // customers it falls between 3000 and 11999.
      row.push_back(Cell::Int(static_cast<int64_t>(customers.size()) + 1000 +
                              static_cast<int64_t>(rng.Below(9000))));
      break;
    case 1:
      row.push_back(Cell::Null());
      break;
    default:
      row.push_back(Cell::Int(c.id));
  }

  // order_date, between the shop's first order and the day of the data.
  const int64_t first = std::max(kFirstOrder, c.createdDay);
  // Kept after the cell is pushed, because ship_date is counted from it: from the replaced day
  // when the date is faulty, and from this draw when order_date is NULL.
  int64_t day = rng.Between(first, kAsOf);
  switch (PickFault(rng, t, "orders.order_date",
                    {{"in the future", 2}, {"before 2015", 1}, {"NULL", 1}})) {
    case 0:
      day = rng.Between(DaysFromCivil(2031, 1, 1), DaysFromCivil(2040, 12, 31));
      row.push_back(Cell::Text(IsoDate(day)));
      break;
    case 1:
      day = rng.Between(DaysFromCivil(1999, 1, 1), DaysFromCivil(2014, 12, 31));
      row.push_back(Cell::Text(IsoDate(day)));
      break;
    case 2:
      row.push_back(Cell::Null());
      break;
    default:
      row.push_back(Cell::Text(IsoDate(day)));
  }

  // status decides whether the order has shipped.
  int r = static_cast<int>(rng.Below(1000));
  size_t s = 0;
  // Takes off weights until r falls inside one. With first weights 100 and 300, a draw of 250
  // becomes 150 and stops at the second status. The test on s + 1 stops at the last entry, which
  // takes whatever is left, so the weights need not add up to 1000.
  while (s + 1 < kOrderStatuses.size() && r >= kOrderStatuses[s].weight)
    r -= kOrderStatuses[s++].weight;
  // The clean status decides about shipping; a misspelt or missing one stored further down does
  // not change it.
  const std::string status = kOrderStatuses[s].code;
  const bool shipped = status == "shipped" || status == "delivered" || status == "returned";

  // ship_date: one to fourteen days after the order, or before it by mistake.
  if (!shipped) {
    // An order that has not shipped has no date to get wrong, so PickFault is called, and draws
    // from rng, only for shipped ones.
    row.push_back(Cell::Null());
  } else if (PickFault(rng, t, "orders.ship_date", {{"before the order date", 3}}) == 0) {
    row.push_back(Cell::Text(IsoDate(day - rng.Between(1, 30))));
  } else {
    row.push_back(Cell::Text(IsoDate(day + rng.Between(1, 14))));
  }

  // quantity and unit_price; amount = quantity * unit_price.
  // A wrong quantity is a typing error in that field alone: the amount
  // stays that of the quantity ordered.
  const int64_t ordered = rng.Between(1, 6) * (rng.PerMille(100) ? rng.Between(2, 8) : 1);
  // A clean quantity is 1 to 6, or at most 6 * 8 = 48 for the tenth of orders that are multiplied,
  // so it never enters the range of the planted "above 100".
  int64_t quantity = ordered;
  // Drawn in cents, 1.99 to 499.99. The largest clean amount is therefore 48 * 499.99 = 23999.52,
  // well under the 100000 that one of the amount faults exceeds.
  const double unitPrice = static_cast<double>(rng.Between(199, 49999)) / 100.0;
  switch (PickFault(rng, t, "orders.quantity",
                    {{"0", 2}, {"negative", 1}, {"above 100", 1}, {"a word, not a number", 1}})) {
    case 0:
      quantity = 0;
      row.push_back(Cell::Int(0));
      break;
    case 1:
      quantity = -rng.Between(1, 5);
      row.push_back(Cell::Int(quantity));
      break;
    case 2:
      quantity = rng.Between(500, 5000);
      row.push_back(Cell::Int(quantity));
      break;
    case 3:
      row.push_back(Cell::Text("two"));
      break;
    default:
      row.push_back(Cell::Int(quantity));
  }
  row.push_back(Cell::Real(unitPrice));
  const double amount = static_cast<double>(ordered) * unitPrice;
  switch (PickFault(rng, t, "orders.amount",
                    {{"not quantity * unit_price", 3},
                     {"negative", 2},
                     {"0", 1},
                     {"above 100000", 1},
                     {"NULL", 1}})) {
    case 0:
      // At least 0.10 is added, so the rounded result cannot equal the true product.
      row.push_back(
          Cell::Real(std::stod(Money(amount + static_cast<double>(rng.Between(1, 999)) / 10.0))));
      break;
    case 1:
      row.push_back(Cell::Real(-std::stod(Money(amount == 0 ? 10 : amount))));
      break;
    case 2:
      row.push_back(Cell::Real(0));
      break;
    case 3:
      row.push_back(Cell::Real(999999.99));
      break;
    case 4:
      row.push_back(Cell::Null());
      break;
    default:
      row.push_back(Cell::Real(std::stod(Money(amount))));
  }

  // currency: the customer's.
  switch (PickFault(rng, t, "orders.currency", {{"lower case", 3}, {"US$", 1}, {"NULL", 2}})) {
    case 0: {
      std::string lower = c.currency;
      // Shifts every character without a range test, so the code must consist of capitals A to Z;
      // info.currency is the clean one, not the cell stored for the customer.
      for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
      row.push_back(Cell::Text(lower));
      break;
    }
    case 1:
      row.push_back(Cell::Text("US$"));
      break;
    case 2:
      row.push_back(Cell::Null());
      break;
    default:
      row.push_back(Cell::Text(c.currency));
  }

  switch (PickFault(rng, t, "orders.status",
                    {{"misspelt (shiped)", 3},
                     {"upper case", 2},
                     {"trailing blank", 3},
                     {"unknown", 1},
                     {"NULL", 1}})) {
    case 0:
      row.push_back(Cell::Text("shiped"));
      break;
    case 1: {
      std::string upper = status;
      // The same shift upwards: the codes in kOrderStatuses must be small letters only, since an
      // underscore or a blank would turn into another character.
      for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
      row.push_back(Cell::Text(upper));
      break;
    }
    case 2:
      row.push_back(Cell::Text(status + " "));
      break;
    case 3:
      row.push_back(Cell::Text("unknown"));
      break;
    case 4:
      row.push_back(Cell::Null());
      break;
    default:
      row.push_back(Cell::Text(status));
  }

  // discount_code: mostly none; test orders carry a TEST code.
  switch (PickFault(rng, t, "orders.discount_code", {{"a TEST code", 2}, {"lower case", 2}})) {
    case 0:
      row.push_back(Cell::Text(rng.PerMille(500) ? "TEST-ORDER" : "INTERNAL-TEST"));
      break;
    case 1:
      row.push_back(Cell::Text("spring10"));
      break;
    default:
      if (rng.PerMille(150))
        row.push_back(Cell::Text(rng.Pick(kDiscountCodes)));
      else
        row.push_back(Cell::Null());
  }

  // comment: mostly none; some with stray blanks or markup.
  switch (PickFault(rng, t, "orders.comment",
                    {{"leading and trailing blanks", 4}, {"HTML markup", 1}})) {
    case 0:
      row.push_back(Cell::Text(std::string("  ") + rng.Pick(kOrderComments) + "  "));
      break;
    case 1:
      row.push_back(Cell::Text(rng.PerMille(500) ? "<b>urgent</b>" : "a<b & c>d"));
      break;
    default:
      if (rng.PerMille(80))
        row.push_back(Cell::Text(rng.Pick(kOrderComments)));
      else
        row.push_back(Cell::Null());
  }
  return row;
}

Row SignupRow(Rng& rng, FaultTally& t, const std::vector<CustomerInfo>& customers) {
  Row row;
  const bool isCustomer = rng.PerMille(700);
  const CustomerInfo& c = customers[rng.Below(customers.size())];
  std::string email;
  // A customer whose address is NULL or empty signs up with an invented one but keeps the link
  // through customer_id.
  if (isCustomer && !c.email.empty()) {
    email = c.email;
  } else {
    email = std::string(rng.Pick(kFirstNames)) + "." + std::to_string(rng.Between(1, 9999)) + "@" +
            (rng.PerMille(500) ? "gmail.com" : "example.org");
    for (char& ch : email) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  }
  switch (PickFault(rng, t, "newsletter_signups.email", {{"empty", 10}, {"test address", 5}})) {
    case 0:
      row.push_back(Cell::Text(""));
      break;
    case 1:
      row.push_back(Cell::Text("test@test.com"));
      break;
    default:
      row.push_back(Cell::Text(email));
  }
  row.push_back(Cell::Text(IsoDate(rng.Between(DaysFromCivil(2021, 1, 1), kAsOf))));
  static const char* const kSources[] = {"web", "web", "web", "store", "event"};
  row.push_back(Cell::Text(rng.Pick(kSources)));
  row.push_back(isCustomer ? Cell::Int(c.id) : Cell::Null());
  // A token of 16 bytes, as a sign-up form's confirmation link would carry.
  std::string token;
  // Any byte can occur, zero included; std::string carries its own length, so a zero does not end
  // the token.
  for (int i = 0; i < 16; ++i) token += static_cast<char>(rng.Below(256));
  row.push_back(rng.PerMille(900) ? Cell::Blob(token) : Cell::Null());
  return row;
}

}  // namespace

// With orders or sign-ups asked for, sizes.customers must be at least 1, because both pick from
// the customers made here.
bool WriteDemoDatabase(const std::string& path, uint64_t seed, const DemoSizes& sizes,
                       FaultTally& tally, std::string& error) {
  Rng rng(seed);
  SqliteOut out;
  // Copies the message while out still exists and returns false, so that each failing step can
  // simply return fail().
  auto fail = [&out, &error] {
    error = out.Error();
    return false;
  };
  if (!out.Begin(path) || !out.Exec(kSchema)) return fail();

  // Customers; some are entered twice (same person, same data, a new id).
  std::vector<CustomerInfo> customers;
  customers.reserve(static_cast<size_t>(sizes.customers));
  if (!out.PrepareInsert("insert into customers values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"))
    return fail();
  // Whole rows are kept only to be copied as duplicates; CustomerInfo is enough for the later
  // tables.
  std::vector<Row> rows;
  rows.reserve(static_cast<size_t>(sizes.customers));
  for (int64_t id = 1; id <= sizes.customers; ++id) {
    // The first 100 customers are always new, so there is a choice of rows to copy. After that
    // about 15 in 1000 are copies, possibly of a copy.
    if (id > 100 && rng.PerMille(15)) {
      const size_t original = rng.Below(rows.size());
      Row copy = rows[original];
      copy[0] = Cell::Int(id);
      CustomerInfo info = customers[original];
      // Without the new id, orders picking this entry would point to the original customer.
      info.id = id;
      tally.Add("customers: entered twice (copy of an earlier row)");
      tally.Merge(info.faults);  // the copy carries the original's wrong values
      if (!out.Insert(copy)) return fail();
      // rows and customers grow in step: the index original must stand for the same person in
      // both.
      rows.push_back(std::move(copy));
      customers.push_back(std::move(info));
      continue;
    }
    CustomerInfo info;
    Row row = CustomerRow(rng, id, info);
    tally.Merge(info.faults);
    if (!out.Insert(row)) return fail();
    rows.push_back(std::move(row));
    customers.push_back(std::move(info));
  }
  // clear alone keeps the capacity; shrink_to_fit asks for the memory back before the orders are
  // made.
  rows.clear();
  rows.shrink_to_fit();

  if (!out.PrepareInsert("insert into order_statuses values (?,?,?)")) return fail();
  int sort = 10;
  for (const OrderStatus& s : kOrderStatuses) {
    if (!out.Insert({Cell::Text(s.code), Cell::Text(s.description), Cell::Int(sort)}))
      return fail();
    sort += 10;
  }
  // The 4 is fixed, not measured, so it has to follow any change to the blanks in the descriptions
  // of kOrderStatuses.
  tally.Add("order_statuses.description: leading or trailing blanks", 4);

  if (!out.PrepareInsert("insert into orders values (?,?,?,?,?,?,?,?,?,?,?)")) return fail();
  for (int64_t id = 1; id <= sizes.orders; ++id)
    if (!out.Insert(OrderRow(rng, tally, 100000 + id, customers))) return fail();

  // Sign-ups: some rows sent twice by the form, identical in every column.
  if (!out.PrepareInsert("insert into newsletter_signups values (?,?,?,?,?)")) return fail();
  Row last;
  for (int i = 0; i < sizes.signups; ++i) {
    // The first row has no predecessor, and last would still be empty. A copy leaves last
    // unchanged, so the same row can be repeated several times running.
    if (i > 0 && rng.PerMille(30)) {
      tally.Add("newsletter_signups: exact copy of the row before");
      if (!out.Insert(last)) return fail();
      continue;
    }
    last = SignupRow(rng, tally, customers);
    if (i == sizes.signups / 2) {
      // A hand-edited row with text in the numeric column, shaped like SQL:
      // a statement built from it must match this one row, and no other.
      last[3] = Cell::Text("0 or 1=1");
      tally.Add("newsletter_signups.customer_id: text shaped like SQL (0 or 1=1)");
    }
    if (!out.Insert(last)) return fail();
  }

  // Made after the inserts, so that SQLite builds each index once instead of updating it for every
  // row; the count below can use the one on email.
  if (!out.Exec("create index customers_email on customers(email);"
                "create index orders_customer on orders(customer_id);"))
    return fail();
  // Derived figures, counted in the data as written.
  const int64_t shared = out.Count(
      "select count(*) from customers where email in "
      "(select email from customers where email <> '' group by email having count(*) > 1)");
  // A negative count signals that the query failed.
  if (shared < 0) return fail();
  // Counts rows, not addresses: two customers with one address add 2. NULL and empty addresses are
  // left out by the inner condition, and customers entered twice are included.
  tally.Add("customers.email: used by another row too (rows)", static_cast<int>(shared));
  if (!out.Finish()) return fail();
  return true;
}
