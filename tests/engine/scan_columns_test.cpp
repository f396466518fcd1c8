// A scan reads only the columns its rules can use: on the demo projects the
// reports, the statements and the cleaned database are the same as when
// every column is read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_data.h"
#include "engine_fixture.h"
#include "project/project_file.h"
#include "run_fixture.h"
#include "support/test_env.h"

namespace {

using runtest::RunBench;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class ScanColumnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FaultTally tally;
    std::string error;
    ASSERT_TRUE(WriteDemoDatabase(dir_.File("demo.db"), 7, DemoSizes{1500, 3000, 300}, tally, error))
        << error;
  }

  // Runs project `name` of the examples on a copy of the demo database,
  // reading every column or only those needed; gives the report (format
  // `format`) and, for a cleaning run, the reviewed statements and the
  // database's rows afterwards.
  std::string Run(const std::string& name, bool every_column, int32_t format) {
    const std::string copy =
        dir_.File(name + (every_column ? ".every" : ".needed") + std::to_string(format) + ".db");
    std::filesystem::copy_file(dir_.File("demo.db"), copy,
                               std::filesystem::copy_options::overwrite_existing);
    RunBench bench(0, "Database=" + copy);
    bench.Rebuild(nullptr, every_column);
    ProjectProperties properties;
    RuleCollection rules;
    LoadProjectFile(testenv::SourceDir() + "/examples/" + name, true, properties, rules);
    std::vector<Rule> list(rules.Rules().begin(), rules.Rules().end());
    EXPECT_FALSE(list.empty()) << name;
    bench.SetRules(list);
    bench.console = 1;
    const std::string report = bench.dir.File("report");
    std::string out;
    if (name.find("clean") != std::string::npos) {
      bench.Clean(report, format);
      for (const std::string& s : bench.reviewer.shown) out += s + "\n";
      out += "--\n";
      for (const std::string table : {"customers", "orders", "order_statuses", "newsletter_signups"}) {
        const std::string row = enginetest::SqliteValue(
            copy, "select group_concat('quote(\"' || name || '\")', ' || ''|'' || ') from "
                  "pragma_table_info('" + table + "')");
        out += enginetest::SqliteValue(copy, "select group_concat(r, char(10)) from (select " + row +
                                                 " as r from " + table + " order by rowid)") +
               "\n";
      }
    } else {
      bench.Verify(report, format);
    }
    // The report's own creation time and the database's file name are all
    // that may differ.
    std::istringstream lines(FileText(report));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("Created") != std::string::npos) continue;
      for (size_t at = line.find(copy); at != std::string::npos; at = line.find(copy))
        line.replace(at, copy.size(), "demo.db");
      out += line + "\n";
    }
    return out;
  }

  TempDir dir_;
};

TEST_F(ScanColumnsTest, DemoProjectsGiveTheSameReportsAndStatements) {
  for (const char* name : {"verify-demo.vdp", "clean-demo.vdp"})
    for (const int32_t format : {0, 2}) {
      const std::string needed = Run(name, false, format);
      const std::string every = Run(name, true, format);
      EXPECT_GT(needed.size(), 1000u) << name;
      EXPECT_EQ(needed, every) << name << " format " << format;
    }
}

}  // namespace
