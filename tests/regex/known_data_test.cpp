// The built-in patterns of "Is well known data": they compile, and decide
// typical valid and invalid values as described for each kind. The current
// e-mail and URL forms (7, 8) take the addresses that real data hold and
// the older forms (0, 1) reject.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/known_data.h"
#include "regex/regexp.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

struct Kind {
  int32_t kind;
  std::vector<std::string> valid;
  std::vector<std::string> invalid;
};

TEST(KnownData, PatternsDecideAsDescribed) {
  const Kind kinds[] = {
      {0,  // URL
       {"http://www.example.com", "http://example.co.uk", "http://a-b.example.org/", "http://x.io/path/to?q=1&r=%20",
        "http://10.0.0.1.com"},
       {"https://www.example.com", "HTTP://example.com", "http:/example.com", "http://example", "http://example.c",
        "http://example.info", "http://exa mple.com", "http://example.com/a b", "ftp://example.com",
        "http://example.com\n"}},
      {1,  // e-mail
       {"john.smith@example.com", "a@b.cd", "a_b@x-y.example.info", "x@a.b.co", "first.last@mail.server.de"},
       {"a@b.c.d.ef", "a@b.c", "a@b", "@example.com", "a b@example.com", "a@example.company", "a@@example.com",
        "a@example..com", "a@example.com "}},
      {2,  // IP address
       {"1.2.3.4", "0.0.0.0", "255.255.255.255", "192.168.1.254", "10.0.0.1", "01.02.03.004"},
       {"256.1.1.1", "1.2.3", "1.2.3.4.5", "1.2.3.4.", ".1.2.3", "1..2.3", "300.300.300.300", "1.2.3.a", "1234",
        "1.2.3.4 "}},
      {3,  // Phone 3+7
       {"(555) 123-4567", "(555)123-4567", "(555) 123 4567"},
       {"555 123-4567", "(555) 1234567", "(55) 123-4567", "(555)  123-4567", "(555) 123-45678", "+1 (555) 123-4567"}},
      {4,  // International Phone
       {"+1 (555) 123-4567", "+4 (555)123 4567", "+9 (000) 000-0000"},
       {"+12 (555) 123-4567", "+0 (555) 123-4567", "1 (555) 123-4567", "+1(555) 123-4567", "(555) 123-4567"}},
      {5,  // ZIP code (USA)
       {"12345", "12345-6789", "00000"},
       {"1234", "123456", "12345-678", "12345 6789", "1234a", "12345-", "-12345"}},
      {6,  // ZIP code (Canada)
       {"K1A 0B1", "K1A0B1", "k1a 0b1", "M5V\t3L9"},
       {"K1A-0B1", "K1A  0B1", "1K1A0B", "K1A 0B", "KKA 0B1", "K1A 0B1 "}},
      {7,  // e-mail address (current form)
       {"john.smith@example.com", "first+tag@mail.example.museum", "mary-ann@north-east.example.co.uk",
        "o'brien@example.ie", "user@localhost", "x{y}|z~@example.org", "#!$%&*=?^_`@h.io", "a@b",
        "info@xn--bcher-kva.example", "UPPER.Case@Example.COM", "1234@123.example",
        "a@" + std::string(63, 'x') + ".com", ".odd..dots.@example.com"},
       {"", "@example.com", "a@", "a@@example.com", "a b@example.com", "a@exa mple.com", "a@-example.com",
        "a@example-.com", "a@example..com", "a@.example.com", "a@example.com.", "a@ex_ample.com",
        "a@" + std::string(64, 'x') + ".com", "a(b)@example.com", "a,b@example.com", "a\"b@example.com",
        "a\\b@example.com", "\xc3\xa4@example.com", "a@example.com ", " a@example.com", "a@example.com\n",
        "Ann <a@example.com>", "a@b@example.com"}},
      {8,  // URL (http or https)
       {"https://www.example.com", "http://example.com", "http://example.photography/", "HTTPS://Example.COM",
        "https://shop.example.co.uk:8443/cart?id=7&x=%20#top", "https://example.com?q=1", "https://example.com#top",
        "http://192.168.0.1:8080/status", "https://a-b.c-d.io/p/a/t/h.html", "http://xn--bcher-kva.example/",
        "https://example.com/wiki/Caf%C3%A9_(d)", "https://example.com:1", "https://example.com/",
        "https://x.y.z.example.technology/a/b?c=d&e=f;g#h:i"},
       {"", "ftp://example.com", "https//example.com", "https:/example.com", "https:///example.com",
        "https://example", "http://localhost", "https://example.123", "https://-example.com",
        "https://example-.com", "https://exa mple.com", "https://example.com/a b", "https://example.com:",
        "https://example.com:123456", "https://example..com", "https://.example.com", "https://example.com.",
        "https://user:pw@example.com", "https://ex_ample.com", "https://example.com\n", " https://example.com",
        "www.example.com", "https://" + std::string(64, 'x') + ".com", "https://example.com\\path"}},
  };
  for (const Kind& k : kinds) {
    const char* pattern = KnownDataPattern(k.kind);
    ASSERT_NE(pattern, nullptr) << k.kind;
    RegExp re;
    re.CompilePattern(pattern, 0);
    EXPECT_EQ(re.CompileStatus(), SearchStatus::kMatch);
    EXPECT_TRUE(re.AnchoredAtStart()) << pattern;
    for (const std::string& v : k.valid) EXPECT_EQ(MatchesPattern(v, pattern), 1) << pattern << " on " << v;
    for (const std::string& v : k.invalid) EXPECT_EQ(MatchesPattern(v, pattern), 0) << pattern << " on " << v;
  }
  EXPECT_EQ(KnownDataPattern(-1), nullptr);
  EXPECT_EQ(KnownDataPattern(kKnownDataKinds), nullptr);
}

// The older forms stay as they were: an https URL, a long top-level domain
// and a + or - in the local part fail them, while the current forms take
// each of these addresses.
TEST(KnownData, OlderFormsRejectWhatTheCurrentFormsTake) {
  const struct {
    int32_t older, current;
    const char* value;
  } cases[] = {
      {0, 8, "https://www.example.com"},
      {0, 8, "http://example.info"},
      {0, 8, "http://example.com:8080/"},
      {1, 7, "first+tag@example.com"},
      {1, 7, "mary-ann@example.com"},
      {1, 7, "ann@example.museum"},
      {1, 7, "ann@mail.server.example.com"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesPattern(c.value, KnownDataPattern(c.older)), 0) << c.value;
    EXPECT_EQ(MatchesPattern(c.value, KnownDataPattern(c.current)), 1) << c.value;
  }
}

// The README prints every built-in pattern, each on its own line after the
// kind's number and name, so that rule writers see the forms as they are.
TEST(KnownData, ReadmePrintsEveryPattern) {
  const std::string readme = ReadFile(testenv::SourceDir() + "/README.md");
  ASSERT_FALSE(readme.empty());
  for (int32_t kind = 0; kind < kKnownDataKinds; ++kind) {
    const std::string pattern = KnownDataPattern(kind);
    const size_t at = readme.find("  " + pattern + "\n");
    ASSERT_NE(at, std::string::npos) << kind << ": " << pattern;
    const size_t line = readme.rfind('\n', at) + 1;
    EXPECT_EQ(readme.compare(line, 2, std::to_string(kind) + " "), 0) << kind;
  }
}

TEST(KnownData, PatternsAreTheFixedTexts) {
  EXPECT_STREQ(KnownDataPattern(2), "^(?:(?:25[0-5]|2[0-4][0-9]|[01][0-9][0-9]|[0-9]?[0-9])(?(?=\\.?[0-9])\\.)){4}$");
  EXPECT_STREQ(KnownDataPattern(5), "^\\d{5}$|^\\d{5}-\\d{4}$");
}

}  // namespace
