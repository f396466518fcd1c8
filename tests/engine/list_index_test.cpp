#include "engine/list_index.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// What the list must answer: a walk over the entries.
bool Walk(const Strings& list, std::string_view value, bool ignore_case) {
  std::string a, b;
  FoldCase(value, b);
  for (const std::string& v : list) {
    if (!ignore_case && v == value) return true;
    FoldCase(v, a);
    if (ignore_case && a == b) return true;
  }
  return false;
}

// Short lists are walked, long ones hashed: both answer as the walk, for
// entries that differ in case only, in one byte, in length, for the empty
// text, bytes above ASCII (which never fold) and repeated entries.
TEST(IndexedListTest, AnswersAsAWalkOverTheEntries) {
  Strings long_list;
  for (int i = 0; i < 5000; ++i) long_list.push_back("Name" + std::to_string(i));
  for (const char* v : {"Mary", "MARY", "José", "", "Anne-Marie", "Mary", "a\tb", "ÀB"})
    long_list.push_back(v);
  const Strings lists[] = {
      {},
      {"Mary", "", "José"},
      {"a", "b", "c", "d", "e", "f", "g", "h"},        // the longest walked
      {"a", "b", "c", "d", "e", "f", "g", "h", "Ii"},  // the shortest hashed
      long_list,
  };
  const char* const probes[] = {"Mary",  "mary",  "MARY",      "Mar",       "Maryy", "",
                                "José",  "josé",  "JOSÉ",      "anne-marie", "Name0", "name4999",
                                "Name5000", "ii", "II",        "h",         "a\tb",  "àb",
                                "ÀB",    "Àb",    "Name12 ",   " Name12"};
  for (const Strings& entries : lists) {
    IndexedList list;
    list.Assign(entries);
    SCOPED_TRACE(std::to_string(entries.size()) + " entries");
    for (int round = 0; round < 2; ++round) {  // the second round uses the built tables
      for (const char* p : probes) {
        for (bool ignore_case : {false, true}) {
          EXPECT_EQ(list.Contains(p, ignore_case), Walk(entries, p, ignore_case))
              << "'" << p << "' ignore_case " << ignore_case;
        }
      }
    }
  }
}

// Texts of every length up to 24 bytes that differ from an entry in one
// byte only, at each position, by case or by a byte above ASCII: each
// answer is the walk's, with and without the tables' chunked reading.
TEST(IndexedListTest, TellsApartTextsThatDifferInOneByteAnywhere) {
  Strings entries;
  for (size_t n = 0; n <= 24; ++n) {
    std::string v;
    for (size_t i = 0; i < n; ++i) v += static_cast<char>('a' + (i * 7) % 26);
    entries.push_back(v);
  }
  Strings probes = entries;
  for (const std::string& v : entries)
    for (size_t i = 0; i < v.size(); ++i)
      for (const char c : {'A', 'Z', '@', '[', '`', '{', '\x80', '\xC1', '\0'}) {
        std::string p = v;
        p[i] = c;
        probes.push_back(p);
        p = v;
        p[i] = static_cast<char>(p[i] - 'a' + 'A');  // the same letter in capitals
        probes.push_back(p);
      }
  IndexedList list;
  list.Assign(entries);
  for (const std::string& p : probes)
    for (bool ignore_case : {false, true})
      EXPECT_EQ(list.Contains(p, ignore_case), Walk(entries, p, ignore_case))
          << "'" << p << "' (" << p.size() << " bytes) ignore_case " << ignore_case;
}

// A change of the entries is seen by the next test, however it was made.
TEST(IndexedListTest, ChangesAreSeenByTheNextTest) {
  Strings entries;
  for (int i = 0; i < 100; ++i) entries.push_back("v" + std::to_string(i));
  IndexedList list;
  list.Assign(entries);
  EXPECT_FALSE(list.Contains("new", false));
  EXPECT_FALSE(list.Contains("NEW", true));
  list.Append("New");
  EXPECT_TRUE(list.Contains("New", false));
  EXPECT_TRUE(list.Contains("NEW", true));
  list.Assign(Strings{"only"});
  EXPECT_FALSE(list.Contains("New", false));
  EXPECT_TRUE(list.Contains("ONLY", true));
  Strings moved = entries;
  list.Assign(std::move(moved));
  EXPECT_EQ(list.Values(), entries);
  EXPECT_TRUE(list.Contains("V99", true));
  EXPECT_FALSE(list.Contains("only", false));
  list.Clear();
  EXPECT_TRUE(list.Values().empty());
  EXPECT_FALSE(list.Contains("v1", false));
}

}  // namespace
