/*
 * Produces lists of strings, good and faulty mixed, for a numbered kind of column value.
 * MakeValues seeds one Rng from the kind and passes it by reference through a maker such as Url or
 * Phone for each value. A maker first draws the common parts, then lets Below(10) choose between a
 * correct form and particular mistakes. As all draws share one sequence, adding, removing or
 * reordering a draw, or changing the length of a word list, changes the values that follow and
 * with them the match counts.
 */
#include "values.h"

#include <cstdio>

namespace {

// A small fixed generator (the standard distributions differ between
// libraries; this does not).
class Rng {
 public:
  // A xorshift state of zero would stay zero forever; the + 1 keeps a seed of 0 usable.
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    // Drops the 11 lowest bits and keeps the next 32.
    return static_cast<uint32_t>(s_ >> 11);
  }
  // Gives 0 to n - 1. n must be above 0, as it is the divisor.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  // Chance(40) is true for the draws 0 to 39 out of 100.
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t s_;
};

const char* const kWords[] = {"mail", "example", "shop", "data", "veldra", "north", "acme", "global", "city",
                              "news", "info", "portal", "web", "cloud", "store", "bank", "my-site", "a1"};
const char* const kTlds[] = {"com", "org", "net", "de", "uk", "io", "info", "fr", "us", "co"};
const char* const kFirst[] = {"john", "mary", "j.smith", "anna_k", "li", "peter.parker", "x", "sales", "o.brien"};

// The length is deduced from the array, so a list can be extended without touching a count.
template <size_t N>
const char* Pick(Rng& r, const char* const (&list)[N]) {
  return list[r.Below(static_cast<int>(N))];
}

// Built as text digit by digit, so leading zeros survive and n can exceed what an integer holds; n
// = 0 gives an empty string.
std::string Digits(Rng& r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + r.Below(10)));
  return s;
}

char Letter(Rng& r, bool upper) { return static_cast<char>((upper ? 'A' : 'a') + r.Below(26)); }

std::string Url(Rng& r) {
  std::string host = std::string(Pick(r, kWords)) + "." + Pick(r, kWords);
  if (r.Chance(40)) host = std::string("www.") + host;
  std::string tld = Pick(r, kTlds);
  std::string path;
  // Half of the values get a path, and half of those a query, so about a quarter carry "?id=" and
  // four digits.
  if (r.Chance(50)) path = std::string("/") + Pick(r, kWords) + (r.Chance(50) ? "/index.html?id=" + Digits(r, 4) : "");
  // Cases 0 to 4 come up about once in ten each, and the regular form takes the other half. The
  // other makers split their values in a similar way.
  switch (r.Below(10)) {
    case 0: return "https://" + host + "." + tld + path;            // the s
    case 1: return "http://" + host + path;                          // no top level
    case 2: return "http://" + host + ".info" + path;                // four letters
    case 3: return "www." + host + "." + tld;                        // no scheme
    case 4: return "http://" + host + "." + tld + "/a b";            // a blank
    default: return "http://" + host + "." + tld + path;
  }
}

std::string Email(Rng& r) {
  const std::string local = Pick(r, kFirst);
  std::string domain = std::string(Pick(r, kWords)) + "." + Pick(r, kTlds);
  if (r.Chance(30)) domain = std::string(Pick(r, kWords)) + "." + domain;
  switch (r.Below(10)) {
    // Draws its own words for a deeper domain; the one built above goes unused here.
    case 0: return local + "@" + Pick(r, kWords) + "." + Pick(r, kWords) + "." + Pick(r, kWords) + ".com";
    case 1: return local + "@" + Pick(r, kWords) + ".c";             // one letter
    case 2: return local + "." + domain;                             // no @
    case 3: return local + " @" + domain;                            // a blank
    case 4: return "";
    default: return local + "@" + domain;
  }
}

std::string Ip(Rng& r) {
  // A bad part lies between 256 and 999: still three digits, but above the 255 an address part can
  // hold.
  auto part = [&](bool bad) { return std::to_string(bad ? 256 + r.Below(744) : r.Below(256)); };
  std::string a = part(false), b = part(false), c = part(false), d = part(false);
  switch (r.Below(10)) {
    case 0: return a + "." + b + "." + c;
    case 1: return a + "." + part(true) + "." + c + "." + d;
    case 2: return a + "." + b + "." + c + "." + d + "." + part(false);
    case 3: return a + "." + b + ".x." + d;
    case 4: return a + "," + b + "," + c + "," + d;
    default: return a + "." + b + "." + c + "." + d;
  }
}

std::string Phone(Rng& r, bool international) {
  const std::string area = Digits(r, 3), mid = Digits(r, 3), last = Digits(r, 4);
  const std::string space = r.Chance(70) ? " " : "";
  const std::string sep = r.Chance(70) ? "-" : " ";
  // One-digit country codes, "+1 " to "+9 ". National numbers skip this draw.
  std::string prefix = international ? "+" + std::to_string(1 + r.Below(9)) + " " : "";
  switch (r.Below(10)) {
    case 0: return prefix + area + " " + mid + "-" + last;                    // no parentheses
    case 1: return prefix + "(" + area + ") " + mid + last;                   // no separator
    case 2: return prefix + "(" + Digits(r, 2) + ") " + mid + "-" + last;
    // The variant differs by kind: a two-digit country code for international numbers, a dot as
    // the separator for national ones.
    case 3: return international ? "+" + Digits(r, 2) + " (" + area + ") " + mid + "-" + last
                                 : "(" + area + ")" + mid + "." + last;
    case 4: return prefix + "(" + area + ") " + mid + "-" + last + Digits(r, 1);
    default: return prefix + "(" + area + ")" + space + mid + sep + last;
  }
}

std::string ZipUsa(Rng& r) {
  switch (r.Below(10)) {
    case 0: return Digits(r, 4);
    case 1: return Digits(r, 6);
    case 2: return Digits(r, 5) + "-" + Digits(r, 3);
    case 3: return Digits(r, 5) + " " + Digits(r, 4);
    case 4: return Digits(r, 2) + "A" + Digits(r, 2);
    // Two of ten values take the nine-digit form and three the plain five digits, which leaves
    // half for the deviations above.
    case 5:
    case 6: return Digits(r, 5) + "-" + Digits(r, 4);
    default: return Digits(r, 5);
  }
}

std::string ZipCanada(Rng& r) {
  // The case is drawn for each letter, about one in five being lower, so a single code can mix
  // both.
  auto L = [&] { return std::string(1, Letter(r, r.Chance(80))); };
  auto D = [&] { return Digits(r, 1); };
  switch (r.Below(10)) {
    case 0: return L() + D() + L() + "-" + D() + L() + D();
    case 1: return D() + L() + D() + " " + L() + D() + L();
    case 2: return L() + D() + L() + " " + D() + L();
    case 3: return Digits(r, 5);
    case 4: return L() + D() + L() + "  " + D() + L() + D();
    default: return L() + D() + L() + (r.Chance(60) ? " " : "") + D() + L() + D();
  }
}

}  // namespace

std::vector<std::string> MakeValues(int32_t kind, size_t count) {
  // The seed depends on the kind but not on count, so a shorter list is the beginning of a longer
  // one. Kinds 1 and 7 share a maker, yet their seeds 8 and 14 give them different values.
  Rng r(static_cast<uint64_t>(kind) + 7);
  std::vector<std::string> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    switch (kind) {
      case 0: out.push_back(Url(r)); break;
      case 1: out.push_back(Email(r)); break;
      case 2: out.push_back(Ip(r)); break;
      case 3: out.push_back(Phone(r, false)); break;
      case 4: out.push_back(Phone(r, true)); break;
      case 5: out.push_back(ZipUsa(r)); break;
      case 6: out.push_back(ZipCanada(r)); break;
      case 7: out.push_back(Email(r)); break;
      // Kind 8, and any number without a case of its own, gets URLs.
      default: out.push_back(Url(r)); break;
    }
  }
  return out;
}
