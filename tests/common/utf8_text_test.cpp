// Database bytes made valid UTF-8 and XML 1.0 character data.
#include <gtest/gtest.h>

#include <string>

#include "common/utf8_text.h"

namespace {

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

// The count follows the bytes, not the intended character: the cut sequence E2 82 gives two
// replacements and F4 90 80 80 gives four.
TEST(Utf8TextTest, InvalidSequencesBecomeOneReplacementPerByte) {
  struct Case {
    const char* name;
    // These are std::string so that a case can carry a NUL with an explicit length and be joined
    // with kBad.
    std::string in, out;
  };
  const Case cases[] = {
      {"ascii", "plain", "plain"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"latin-1 byte", "caf\xE9!", "caf" + kBad + "!"},
      {"cut sequence at the end", "a\xE2\x82", "a" + kBad + kBad},
      {"overlong slash", "\xC0\xAF", kBad + kBad},
      {"encoded surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
      {"lone continuation", "\x80x", kBad + "x"},
      {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidUtf8(c.in), c.out) << c.name;
}

// A well-formed but forbidden character costs one replacement, not one per byte: the six bytes of
// U+FFFE and U+FFFF become two. Tab, LF and CR are written as references because an XML parser
// normalizes the literal characters in attribute values to blanks.
TEST(Utf8TextTest, XmlEscapeWritesMarkupAsEntitiesAndReplacesForbiddenCharacters) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  const Case cases[] = {
      {"markup", "<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;"},
      {"CDATA end", "]]>", "]]&gt;"},
      {"tab, LF, CR kept as references", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
      {"NUL and other C0 controls", std::string("\0\x01\x1F", 3), kBad + kBad + kBad},
      {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", kBad + kBad},
      {"DEL and C1 are allowed", "\x7F\xC2\x85", "\x7F\xC2\x85"},
      {"invalid UTF-8", "\xFF<", kBad + "&lt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlEscape(c.in), c.out) << c.name;
}

}  // namespace
