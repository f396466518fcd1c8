// The seven built-in patterns of "Is well known data": they compile, and
// decide typical valid and invalid values as described for each kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/known_data.h"
#include "regex/regexp.h"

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

TEST(KnownData, PatternsAreTheFixedTexts) {
  EXPECT_STREQ(KnownDataPattern(2), "^(?:(?:25[0-5]|2[0-4][0-9]|[01][0-9][0-9]|[0-9]?[0-9])(?(?=\\.?[0-9])\\.)){4}$");
  EXPECT_STREQ(KnownDataPattern(5), "^\\d{5}$|^\\d{5}-\\d{4}$");
}

}  // namespace
