// SQLite's integers are read as numbers (and compared as numbers where a
// check compares integers): over a table of awkward values in integer, real
// and untyped columns, verification and cleaning runs give the same reports,
// statements and cleaned rows as runs that read every integer as SQLite's
// text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "project/enums.h"
#include "run_fixture.h"

namespace {

using enginetest::MakeRule;
using enginetest::SqliteExec;
using runtest::CleanRule;
using runtest::RunBench;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Integers at the limits and at every change of digit count, negative zero,
// reals of many digits and at the ends of their range, texts that look like
// numbers and some that do not, blobs and NULLs; each in an INTEGER, a REAL
// and an untyped column, where each column's affinity makes of it what it
// makes.
const char* const kValues[] = {
    "-9223372036854775808", "9223372036854775807", "-9223372036854775807", "0", "-1", "1", "9",
    "10", "99", "100", "-100", "101", "999999999999999999", "1000000000000000000",
    "-1000000000000000000", "9007199254740993", "2147483648", "-2147483649", "4294967296",
    "-0.0", "0.0", "1.0", "1.5", "-1.5", "0.1 + 0.2", "1e20", "1e308", "-1e308", "1e-300",
    "123456789.123456789", "12345678901234567890", "9.223372036854775807e18", "'abc'", "' 12'",
    "'12 '", "'12abc'", "'0012'", "'-0'", "''", "'9223372036854775808'", "x'00ff'", "x''", "null",
};

class IntegerCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("values.db");
    std::string sql = "create table vals (id integer primary key, n integer, r real, u, t text);";
    for (const char* v : kValues) {
      const std::string value = v;
      sql += "insert into vals (n, r, u, t) values (" + value + ", " + value + ", " + value + ", " +
             value + ");";
    }
    SqliteExec(db_, sql);
  }

  static std::vector<Rule> VerifyRules() {
    std::vector<Rule> rules = {
        MakeRule("vals", "n", kCheckCompareValue, "0", kOpGreater),
        MakeRule("vals", "n", kCheckCompareValue, "9223372036854775807", kOpEqual),
        MakeRule("vals", "n", kCheckCompareValue, "-9223372036854775808", kOpLessEqual),
        MakeRule("vals", "n", kCheckCompareValue, "12", kOpNotEqual),
        MakeRule("vals", "n", kCheckCompareValue, "@'u'", kOpGreaterEqual),
        MakeRule("vals", "n", kCheckCompareValue, "$$(1+1)$", kOpLess),
        MakeRule("vals", "n", kCheckCompareValue, "9%", kOpLike),
        MakeRule("vals", "n", kCheckInRange),
        MakeRule("vals", "n", kCheckInRange),
        MakeRule("vals", "n", kCheckInValueList, "1,abc,-1,9223372036854775807"),
        MakeRule("vals", "n", kCheckContains, "9"),
        MakeRule("vals", "n", kCheckMatchRegex, "^-?[0-9]+$"),
        MakeRule("vals", "n", kCheckIsEmpty),
        MakeRule("vals", "u", kCheckCompareValue, "10", kOpLess),
        MakeRule("vals", "u", kCheckInRange),
        MakeRule("vals", "u", kCheckCompareValue, "@'n'", kOpEqual),
        MakeRule("vals", "r", kCheckCompareValue, "1", kOpGreaterEqual),
        MakeRule("vals", "r", kCheckInRange),
        MakeRule("vals", "t", kCheckCompareValue, "@'n'", kOpNotEqual),
        MakeRule("vals", "u", kCheckIsNull),
    };
    rules[7].from = "-100";
    rules[7].to = "100";
    rules[8].from = "-9223372036854775808";
    rules[8].to = "0";
    rules[14].from = "-1";
    rules[14].to = "1e19";
    rules[17].from = "0";
    rules[17].to = "1e300";
    // Records keyed by the integer column itself.
    rules[3].Key = {"n"};
    rules[16].Key = {"u", "n"};
    return rules;
  }

  static std::vector<Rule> CleanRules() {
    std::vector<Rule> rules = {
        CleanRule("vals", "n", kCheckCompareValue, "100", kActReplaceValue, "7"),
        CleanRule("vals", "u", kCheckCompareValue, "0", kActSetNull),
        CleanRule("vals", "r", kCheckCompareValue, "1", kActReplaceValue, "@'n'"),
        CleanRule("vals", "t", kCheckContains, "1", kActReplaceAll, "x"),
        CleanRule("vals", "n", kCheckIsEmpty, "", kActDeleteRow),
    };
    rules[1].opCode = kOpLess;
    rules[2].opCode = kOpGreater;
    rules[2].Key = {"n"};
    return rules;
  }

  // A run of `rules` (cleaning when `clean`) into a report of `format`,
  // reading integers as text when `as_text`; gives the report without its
  // creation time and, for a cleaning run, the statements shown and the
  // table's rows afterwards.
  std::string Run(const std::vector<Rule>& rules, bool clean, int32_t format, bool as_text) {
    const std::string copy = dir_.File(std::string(as_text ? "text" : "numbers") +
                                       (clean ? ".clean" : ".verify") + std::to_string(format) + ".db");
    std::filesystem::copy_file(db_, copy, std::filesystem::copy_options::overwrite_existing);
    RunBench bench(0, "Database=" + copy);
    bench.Rebuild(nullptr, false, as_text);
    bench.SetRules(rules);
    bench.console = 1;
    const std::string report = bench.dir.File("report");
    std::string out;
    if (clean) {
      bench.Clean(report, format);
      for (const std::string& s : bench.reviewer.shown) out += s + "\n";
      out += "--\n" + enginetest::SqliteValue(
                          copy, "select group_concat(id || '|' || quote(n) || '|' || quote(r) || '|' || "
                                "quote(u) || '|' || quote(t), char(10)) from vals");
    } else {
      bench.Verify(report, format);
    }
    std::istringstream lines(FileText(report));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("Created") != std::string::npos) continue;
      for (size_t at = line.find(copy); at != std::string::npos; at = line.find(copy))
        line.replace(at, copy.size(), "values.db");
      out += line + "\n";
    }
    return out;
  }

  TempDir dir_;
  std::string db_;
};

TEST_F(IntegerCellsTest, RunsGiveWhatTheTextReadingGives) {
  for (const bool clean : {false, true})
    for (const int32_t format : {0, 2}) {
      const std::vector<Rule> rules = clean ? CleanRules() : VerifyRules();
      const std::string numbers = Run(rules, clean, format, false);
      const std::string text = Run(rules, clean, format, true);
      EXPECT_GT(numbers.size(), 2000u) << "clean " << clean << " format " << format;
      EXPECT_EQ(numbers, text) << "clean " << clean << " format " << format;
    }
}

}  // namespace
