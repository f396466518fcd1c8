/*
 * Makes one row of a customers table at a time, with realistic values into which faults are put on
 * purpose. CustomerRow first draws a country, a place in it and a name, so that the address,
 * postal code, currency and e-mail of a customer agree with each other. It then goes through the
 * columns in order: PickFault chooses between a list of labelled faults and the valid form, and
 * the matching branch appends one cell. Beside the row it fills a CustomerInfo with the id,
 * e-mail, currency, creation day and fault tally. All draws come from the one Rng passed in, so
 * adding, removing or moving a draw shifts the values drawn after it.
 */
#include "customer_rows.h"

#include <cstdio>

#include "calendar.h"
#include "reference_lists.h"

namespace {

// Changes A to Z only, whatever the locale; the bytes of an accented UTF-8 letter pass through
// untouched, so such a letter keeps its case while the text stays valid.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The counterpart of Lower, with the same limit to ASCII letters.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The e-mail local part from a name: ASCII letters only, as people type it.
std::string Ascii(const std::string& s) {
  // Blanks, apostrophes, hyphens and the bytes of accented letters are all dropped: "O'Neil"
  // becomes "ONeil".
  std::string out;
  for (char c : s)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += c;
  // The result is never empty, so an address or host name built from it has a name part even when
  // no ASCII letter was left.
  return out.empty() ? "x" : out;
}

// Returns the fixed form "(NNN) NNN-NNNN" of 14 characters. CustomerRow cuts it by position: area
// code at 1, exchange at 6, last four digits at 10. A change of the form here must be followed
// there.
std::string Phone(Rng& rng) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "(%d) %s-%s", static_cast<int>(rng.Between(201, 989)),
                rng.Digits(3).c_str(), rng.Digits(4).c_str());
  // The exchange must not start with 0 or 1; keep it simple and fix it here.
  if (buf[6] == '0' || buf[6] == '1') buf[6] = '5';
  return buf;
}

// Weighted choice by running subtraction: with weights 600 and 100, a draw of 650 fails the first
// test, becomes 50, and selects the second country. The weights are therefore shares of 1000.
const Country& PickCountry(Rng& rng) {
  int r = static_cast<int>(rng.Below(1000));
  for (const Country& c : kCountries) {
    if (r < c.weight) return c;
    r -= c.weight;
  }
  // Reached only when the weights sum to less than the draw needs; the first country then takes
  // the remainder.
  return kCountries.front();
}

}  // namespace

// Builds the customer's row and overwrites the fields of `info` it sets, so one object can be
// reused from row to row. The values in `info` do not all equal the cells: the currency and
// creation day are the correct ones even where the row holds a faulty one, while the e-mail is the
// text as stored, faults included.
Row CustomerRow(Rng& rng, int64_t id, CustomerInfo& info) {
  info.faults = FaultTally();
  // An alias, so every fault counted below lands in `info`; the reset before it keeps the tally to
  // this row alone.
  FaultTally& t = info.faults;
  const Country& country = PickCountry(rng);
  const bool us = std::string(country.code2) == "US";
  const bool ca = std::string(country.code2) == "CA";
  // City, region and postal prefix are taken from this one place, which keeps them consistent with
  // each other.
  const Place& place = rng.Pick(*country.places);
  const std::string first = rng.Pick(kFirstNames);
  const std::string last = rng.Pick(kLastNames);
  info.id = id;
  Row row;
  // One cell for each of the 19 columns. Cells are told apart by position only, so every path
  // through a column's code must append exactly one, with Cell::Null() where there is no value.
  row.reserve(19);
  row.push_back(Cell::Int(id));

  switch (PickFault(rng, t, "customers.first_name",
                    {{"lower case", 4},
                     {"misspelt (not a first name)", 3},
                     {"initial only", 2},
                     {"empty", 3},
                     {"NULL", 2},
                     {"trailing blank", 4},
                     {"leading blank", 3}})) {
    case 0:
      row.push_back(Cell::Text(Lower(first)));
      break;
    case 1: {
      // Only the cell is misspelt; the e-mail and website below are still made from the correct
      // `first`.
      row.push_back(Cell::Text(rng.Pick(kFirstNameTypos)));
      break;
    }
    case 2:
      // Takes one byte, which is a whole letter only if the name begins with an ASCII letter.
      row.push_back(Cell::Text(first.substr(0, 1) + "."));
      break;
    case 3:
      row.push_back(Cell::Text(""));
      break;
    case 4:
      row.push_back(Cell::Null());
      break;
    case 5:
      row.push_back(Cell::Text(first + " "));
      break;
    case 6:
      row.push_back(Cell::Text(" " + first));
      break;
    default:
      row.push_back(Cell::Text(first));
  }

  switch (PickFault(rng, t, "customers.last_name",
                    {{"trailing blanks", 8},
                     {"upper case", 5},
                     {"lower case", 3},
                     {"a digit for a letter", 1},
                     {"empty", 2}})) {
    case 0:
      row.push_back(Cell::Text(last + (rng.PerMille(500) ? " " : "   ")));
      break;
    case 1:
      row.push_back(Cell::Text(Upper(last)));
      break;
    case 2:
      row.push_back(Cell::Text(Lower(last)));
      break;
    case 3: {
      std::string s = last;
      // Overwrites the second byte, so a last name must have at least two, and the second must be
      // a plain ASCII letter for the text to stay valid UTF-8: "Smith" becomes "S1ith".
      s[1] = '1';
      row.push_back(Cell::Text(s));
      break;
    }
    case 4:
      row.push_back(Cell::Text(""));
      break;
    default:
      row.push_back(Cell::Text(last));
  }

  // email: first.last@domain and its common variants.
  const std::string domain = rng.Pick(*country.domains);
  // Built from the clean names, not from the cells above, so a fault in a name does not spread
  // into the address. Anna O'Neil gives "anna.oneil42", "annaoneil4213", "aoneil42" or
  // "anna_oneil1987", depending on the form drawn.
  std::string local;
  // Numbers make most addresses unique, as a mail provider does; a few
  // people still share one by accident (two J. Smiths at one domain).
  const std::string f = Lower(Ascii(first)), l = Lower(Ascii(last));
  switch (rng.Below(4)) {
    case 0:
      local = f + "." + l + std::to_string(rng.Between(1, 999));
      break;
    case 1:
      local = f + l + std::to_string(rng.Between(1000, 9999));
      break;
    case 2:
      local = f.substr(0, 1) + l + std::to_string(rng.Between(10, 99));
      break;
    default:
      local = f + "_" + l + std::to_string(rng.Between(1940, 2006));
  }
  std::string email = local + "@" + domain;
  // NULL and empty both leave `email` empty, so this flag is what tells the two apart when the
  // cell is written.
  bool emailNull = false;
  switch (PickFault(rng, t, "customers.email",
                    {{"no @", 8},
                     {"two @", 3},
                     {"blank inside", 4},
                     {"trailing blank", 6},
                     {"comma for a full stop", 4},
                     {"one-letter top-level domain", 2},
                     {"plus address (valid, outside the built-in form)", 5},
                     {"NULL", 10},
                     {"empty", 5}})) {
    case 0:
      email = local + domain;
      break;
    case 1:
      email = local + "@@" + domain;
      break;
    case 2:
      email = f + " " + l + "@" + domain;
      break;
    case 3:
      email += " ";
      break;
    case 4:
      // Splits at the first full stop, which each domain must contain: "mail.co.uk" becomes
      // "mail,co.uk", with later stops kept.
      email = local + "@" + domain.substr(0, domain.find('.')) + "," +
              domain.substr(domain.find('.') + 1);
      break;
    case 5:
      email = local + "@" + domain.substr(0, domain.find('.')) + ".c";
      break;
    case 6:
      email = local + "+shop@" + domain;
      break;
    case 7:
      emailNull = true;
      email.clear();
      break;
    case 8:
      email.clear();
      break;
    default:
      if (rng.PerMille(10)) email = Upper(email);  // valid: upper case is allowed
  }
  row.push_back(emailNull ? Cell::Null() : Cell::Text(email));
  // An empty string here stands for a NULL as well as for an empty e-mail.
  info.email = email;

  // phone: North American form "(NNN) NNN-NNNN".
  std::string phone = Phone(rng);
  switch (PickFault(rng, t, "customers.phone",
                    {{"seven digits only", 4},
                     {"full stops", 4},
                     {"digits only", 4},
                     {"international form", 2},
                     {"words", 1},
                     {"NULL", 10}})) {
    case 0:
      // From position 6 on, the area code and the blank are gone: "(212) 555-0147" leaves
      // "555-0147".
      row.push_back(Cell::Text(phone.substr(6)));
      break;
    case 1:
      // The three digit groups without their punctuation: "(212) 555-0147" becomes "212.555.0147".
      row.push_back(
          Cell::Text(phone.substr(1, 3) + "." + phone.substr(6, 3) + "." + phone.substr(10)));
      break;
    case 2:
      row.push_back(Cell::Text(phone.substr(1, 3) + phone.substr(6, 3) + phone.substr(10)));
      break;
    case 3:
      row.push_back(Cell::Text("+1 " + phone));
      break;
    case 4:
      row.push_back(Cell::Text("call the office"));
      break;
    case 5:
      row.push_back(Cell::Null());
      break;
    default:
      row.push_back(Cell::Text(phone));
  }

  // mobile: international form "+1 (NNN) NNN-NNNN", for North America only.
  if ((us || ca) && rng.PerMille(600)) {
    // The prefix "+1 " moves each position of Phone's form by three, hence the offsets 4, 9 and 13
    // below.
    const std::string m = "+1 " + Phone(rng);
    switch (PickFault(rng, t, "customers.mobile", {{"no plus sign", 4}, {"hyphens only", 3}})) {
      case 0:
        row.push_back(Cell::Text(m.substr(1)));
        break;
      case 1:
        row.push_back(
            Cell::Text("+1-" + m.substr(4, 3) + "-" + m.substr(9, 3) + "-" + m.substr(13)));
        break;
      default:
        row.push_back(Cell::Text(m));
    }
  } else {
    row.push_back(Cell::Null());
  }

  // snprintf cuts a street that would not fit, so the buffer cannot overflow.
  char street[96];
  std::snprintf(street, sizeof street, "%d %s", static_cast<int>(rng.Between(1, 9999)),
                rng.Pick(kStreets));
  row.push_back(Cell::Text(street));

  switch (PickFault(rng, t, "customers.city", {{"leading blanks", 5}, {"NULL", 2}})) {
    case 0:
      row.push_back(Cell::Text(std::string(rng.PerMille(500) ? " " : "  ") + place.city));
      break;
    case 1:
      row.push_back(Cell::Null());
      break;
    default:
      row.push_back(Cell::Text(place.city));
  }

  // state: the US state code (other countries: their region or nothing).
  if (us) {
    switch (PickFault(rng, t, "customers.state (US)",
                      {{"unknown code (XX)", 2},
                       {"written out", 4},
                       {"lower case", 4},
                       {"trailing blank", 4},
                       {"NULL", 3}})) {
      case 0:
        row.push_back(Cell::Text("XX"));
        break;
      case 1:
        row.push_back(Cell::Text(rng.Pick(kUsStateNames)));
        break;
      case 2:
        row.push_back(Cell::Text(Lower(place.region)));
        break;
      case 3:
        row.push_back(Cell::Text(std::string(place.region) + " "));
        break;
      case 4:
        row.push_back(Cell::Null());
        break;
      default:
        row.push_back(Cell::Text(place.region));
    }
  } else {
    // A place with an empty region gives NULL, not an empty string. No faults are put into the
    // state outside the US.
    row.push_back(*place.region != '\0' ? Cell::Text(place.region) : Cell::Null());
  }

  // zip: US "NNNNN" or "NNNNN-NNNN", Canada "ANA NAN", else the country's form.
  if (us) {
    // The postal prefix has three digits and two are drawn: "021" and "39" give "02139".
    std::string zip = std::string(place.postal) + rng.Digits(2);
    if (rng.PerMille(100)) zip += "-" + rng.Digits(4);
    const bool leadingZero = zip[0] == '0';
    // A spreadsheet took the ZIP for a number and dropped its leading zero.
    if (leadingZero && rng.PerMille(100)) {
      // Counted by hand because this fault does not go through PickFault: it applies only to codes
      // that begin with 0. The other ZIP faults are in the else branch, so they never combine with
      // it.
      t.Add("customers.zip (US): leading zero lost");
      zip.erase(0, 1);
    } else {
      switch (PickFault(rng, t, "customers.zip (US)",
                        {{"letter O for zero", 3}, {"cut ZIP+4", 2}, {"NULL", 5}})) {
        case 0:
          // Position 4 is the last of the five digits, also when a "-NNNN" part follows.
          zip[4] = 'O';
          break;
        case 1:
          // Cutting to five characters first makes this work for short and long codes alike:
          // "02139-4307" and "02139" both end up as "02139-" and two digits.
          zip = zip.substr(0, 5) + "-" + rng.Digits(2);
          break;
        case 2:
          zip.clear();
          break;
      }
    }
    row.push_back(zip.empty() ? Cell::Null() : Cell::Text(zip));
  } else if (ca) {
    std::string zip = std::string(place.postal) + " " + rng.Digits(1) +
                      static_cast<char>('A' + rng.Below(26)) + rng.Digits(1);
    switch (PickFault(rng, t, "customers.zip (CA)",
                      {{"hyphen inside", 5}, {"last character missing", 3}, {"a US ZIP", 3}})) {
      case 0:
        // Position 3 is the blank between the two halves, as in "K1A 0B1", given a prefix of three
        // characters.
        zip[3] = '-';
        break;
      case 1:
        zip.pop_back();
        break;
      case 2:
        zip = "9" + rng.Digits(4);
        break;
      default:
        if (rng.PerMille(100)) zip.erase(3, 1);  // valid: the blank is optional
    }
    row.push_back(Cell::Text(zip));
  } else {
    row.push_back(Cell::Text(place.postal));
  }

  switch (PickFault(rng, t, "customers.country",
                    {{"UK for GB", 5},
                     {"three letters (USA)", 4},
                     {"lower case", 3},
                     {"unknown code (XX)", 1},
                     {"NULL", 3},
                     {"trailing blank", 3}})) {
    case 0:
      row.push_back(Cell::Text("UK"));
      break;
    case 1:
      row.push_back(Cell::Text(us ? "USA" : ca ? "CAN" : "GBR"));
      break;
    case 2:
      row.push_back(Cell::Text(Lower(country.code2)));
      break;
    case 3:
      row.push_back(Cell::Text("XX"));
      break;
    case 4:
      row.push_back(Cell::Null());
      break;
    case 5:
      row.push_back(Cell::Text(std::string(country.code2) + " "));
      break;
    default:
      row.push_back(Cell::Text(country.code2));
  }

  // The correct code, set before the cell is possibly spoilt.
  info.currency = country.currency;
  switch (PickFault(rng, t, "customers.currency",
                    {{"symbol (US$)", 3}, {"word (EURO)", 2}, {"lower case", 3}, {"NULL", 3}})) {
    case 0:
      row.push_back(Cell::Text("US$"));
      break;
    case 1:
      row.push_back(Cell::Text("EURO"));
      break;
    case 2:
      row.push_back(Cell::Text(Lower(country.currency)));
      break;
    case 3:
      row.push_back(Cell::Null());
      break;
    default:
      row.push_back(Cell::Text(country.currency));
  }

  // birth_date: customers aged 20 to 90 on the day of the data.
  const int64_t born = rng.Between(DaysFromCivil(1936, 7, 1), DaysFromCivil(2006, 6, 30));
  switch (PickFault(rng, t, "customers.birth_date",
                    {{"in the future", 3},
                     {"before 1900", 2},
                     {"no such day (Feb 30)", 2},
                     {"US form MM/DD/YYYY", 3},
                     {"NULL", 20}})) {
    case 0:
      row.push_back(
          Cell::Text(IsoDate(rng.Between(DaysFromCivil(2030, 1, 1), DaysFromCivil(2045, 12, 31)))));
      break;
    case 1:
      row.push_back(
          Cell::Text(IsoDate(rng.Between(DaysFromCivil(1870, 1, 1), DaysFromCivil(1899, 12, 31)))));
      break;
    case 2:
      // Put together as text because IsoDate works from day numbers and can only produce days that
      // exist.
      row.push_back(Cell::Text(std::to_string(rng.Between(1950, 2000)) + "-02-30"));
      break;
    case 3: {
      int y, m, d;
      CivilFromDays(born, y, m, d);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
      row.push_back(Cell::Text(buf));
      break;
    }
    case 4:
      row.push_back(Cell::Null());
      break;
    default:
      row.push_back(Cell::Text(IsoDate(born)));
  }

  // website: few customers have one.
  if (rng.PerMille(150)) {
    const std::string site = "www." + Lower(Ascii(last)) + "-" + Lower(Ascii(first)) + ".com";
    switch (PickFault(rng, t, "customers.website",
                      {{"no scheme", 40},
                       {"misspelt scheme (htp)", 20},
                       {"no top-level domain", 15},
                       {"blank inside", 10}})) {
      case 0:
        row.push_back(Cell::Text(site));
        break;
      case 1:
        row.push_back(Cell::Text("htp://" + site));
        break;
      case 2:
        // The 4 characters removed are the ".com" added to `site` above.
        row.push_back(Cell::Text("http://" + site.substr(0, site.size() - 4)));
        break;
      case 3:
        row.push_back(
            Cell::Text("http://www." + Lower(Ascii(last)) + " " + Lower(Ascii(first)) + ".com"));
        break;
      default:
        row.push_back(Cell::Text("http://" + site + (rng.PerMille(300) ? "/shop/index.html" : "")));
    }
  } else {
    row.push_back(Cell::Null());
  }

  // last_login_ip: a dotted IPv4 address.
  char ip[32];
  std::snprintf(ip, sizeof ip, "%d.%d.%d.%d", static_cast<int>(rng.Between(1, 223)),
                static_cast<int>(rng.Between(0, 255)), static_cast<int>(rng.Between(0, 255)),
                static_cast<int>(rng.Between(1, 254)));
  // There is no default case: `ip` already holds a valid address, and a fault overwrites it before
  // the single push below.
  switch (PickFault(rng, t, "customers.last_login_ip",
                    {{"number above 255", 3}, {"three parts", 3}, {"host name", 1}})) {
    case 0:
      std::snprintf(ip, sizeof ip, "%d.%d.0.1", static_cast<int>(rng.Between(256, 999)),
                    static_cast<int>(rng.Between(0, 255)));
      break;
    case 1:
      std::snprintf(ip, sizeof ip, "10.%d.%d", static_cast<int>(rng.Between(0, 255)),
                    static_cast<int>(rng.Between(0, 255)));
      break;
    case 2:
      std::snprintf(ip, sizeof ip, "localhost");
      break;
  }
  row.push_back(Cell::Text(ip));

  switch (PickFault(rng, t, "customers.credit_limit",
                    {{"NULL", 5}, {"negative", 2}, {"text (5k)", 2}})) {
    case 0:
      row.push_back(Cell::Null());
      break;
    case 1:
      // Gives -500 to -2000 in steps of 500; valid limits run from 500 to 20000 in the same steps.
      row.push_back(Cell::Int(-500 * rng.Between(1, 4)));
      break;
    case 2:
      row.push_back(Cell::Text("5k"));
      break;
    default:
      row.push_back(Cell::Int(500 * rng.Between(1, 40)));
  }

  // Repeated entries act as weights: eight of the ten are "active", one "inactive" and one
  // "closed".
  static const char* const kStatuses[] = {"active", "active", "active", "active",   "active",
                                          "active", "active", "active", "inactive", "closed"};
  switch (PickFault(rng, t, "customers.status",
                    {{"capitalized (Active)", 4}, {"misspelt (actve)", 2}, {"empty", 2}})) {
    case 0:
      row.push_back(Cell::Text("Active"));
      break;
    case 1:
      row.push_back(Cell::Text("actve"));
      break;
    case 2:
      row.push_back(Cell::Text(""));
      break;
    default:
      row.push_back(Cell::Text(rng.Pick(kStatuses)));
  }

  // created_at: the customer's first visit, 2016 to the day of the data.
  const int64_t created = rng.Between(DaysFromCivil(2016, 1, 1), DaysFromCivil(2026, 6, 30));
  // Kept as the true day even when the cell below shows 1970-01-01.
  info.createdDay = created;
  // Day number times 86400 gives midnight; the added seconds set a time of day between 06:00 and
  // 23:00, so the date cannot roll over.
  const int64_t seconds = created * 86400 + rng.Between(6 * 3600, 23 * 3600);
  switch (PickFault(rng, t, "customers.created_at", {{"1970-01-01 (a zero timestamp)", 3}})) {
    case 0:
      row.push_back(Cell::Text("1970-01-01 00:00:00"));
      break;
    default:
      row.push_back(Cell::Text(IsoTimestamp(seconds)));
  }

  switch (PickFault(rng, t, "customers.note",
                    {{"blanks around", 5}, {"HTML markup", 1}, {"tab inside", 1}})) {
    case 0:
      row.push_back(Cell::Text("  " + std::string(rng.Pick(kCustomerNotes)) + " "));
      break;
    case 1:
      // The second text has a "<" but no tag, so code that strips markup can be seen to leave
      // ordinary text alone.
      row.push_back(
          Cell::Text(rng.PerMille(500) ? "<script>alert('hi')</script>" : "pays a<b on time"));
      break;
    case 2:
      row.push_back(Cell::Text("call\tback"));
      break;
    default:
      // Without a fault most customers have no note, and the cell is NULL.
      if (rng.PerMille(60))
        row.push_back(Cell::Text(rng.Pick(kCustomerNotes)));
      else
        row.push_back(Cell::Null());
  }
  return row;
}
