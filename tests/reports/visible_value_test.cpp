// How an HTML report shows a value: marks for what a browser would not show,
// everything else escaped.
#include "reports/visible_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs AppendVisibleValue over a table of texts and NULL flags and compares the HTML it appends
// byte for byte. The rows set a real NULL apart from the word NULL and from empty text, and cover
// blanks and tabs at either end or filling the whole value, control characters, and markup that
// has to be escaped. Blanks between other characters stay as they are, and UTF-8 letters pass
// unchanged.
TEST(VisibleValueTest, MarksWhatABrowserWouldHide) {
  struct Case {
    std::string text;
    bool isNull;
    std::string html;
  };
  const std::string dot = "\u00b7", arrow = "\u21e5";
  const std::vector<Case> cases = {
      {"plain", false, "plain"},
      {"NULL", false, "NULL"},
      {"", true, "<span class=\"null\" title=\"NULL: no value\">NULL</span>"},
      {"ignored", true, "<span class=\"null\" title=\"NULL: no value\">NULL</span>"},
      {"", false, "<span class=\"empty\" title=\"empty text\">empty</span>"},
      {"  ", false, "<span class=\"ws\" title=\"only: 2 blanks\">" + dot + dot + "</span>"},
      {"a \t ", false,
       "a<span class=\"ws\" title=\"trailing: 1 blank, 1 tab, 1 blank\">" + dot + arrow + dot +
           "</span>"},
      {"\t\tb", false, "<span class=\"ws\" title=\"leading: 2 tabs\">" + arrow + arrow + "</span>b"},
      {"a  b", false, "a  b"},
      {"a\r\nb", false,
       "a<span class=\"ctl\" title=\"carriage return\">\u240d</span>"
       "<span class=\"ctl\" title=\"line break\">\u21b5</span>\nb"},
      {std::string("a\0b", 3), false,
       "a<span class=\"ctl\" title=\"control character 0x00\">\\x00</span>b"},
      {"<b onclick='x'>&\"", false, "&lt;b onclick=&#39;x&#39;&gt;&amp;&quot;"},
      {" <i> ", false,
       "<span class=\"ws\" title=\"leading: 1 blank\">" + dot + "</span>&lt;i&gt;" +
           "<span class=\"ws\" title=\"trailing: 1 blank\">" + dot + "</span>"},
      {"\xc3\xa9t\xc3\xa9", false, "\xc3\xa9t\xc3\xa9"},
  };
  std::string html = "kept:";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Cuts the string back to the five characters of "kept:", so each case also checks that the
    // call appends and leaves earlier output alone.
    html.resize(5);
    AppendVisibleValue(html, c.text, c.isNull);
    EXPECT_EQ(html, "kept:" + c.html);
  }
}

}  // namespace
