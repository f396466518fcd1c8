// Streamed records (ReportWriter::StreamRecords) against kept ones: the same
// report byte for byte, bounded memory, and a spill that fails.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/log.h"
#include "reports/report_writer.h"
#include "support/temp_dir.h"

namespace {

// The report with its creation time (the one thing two writes may differ
// in) replaced by "TIME".
std::string WithoutTime(std::string report) {
  const std::string label = "<td width=40%>Report Created</td><td>";
  const size_t at = report.find(label);
  if (at != std::string::npos) report.replace(at + label.size(), 20, "TIME");
  return report;
}

std::vector<ReportRule> Rules(int n) {
  std::vector<ReportRule> rules(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    ReportRule& r = rules[static_cast<size_t>(i)];
    r.number = i + 1;
    r.table = i == 2 ? "orders" : "customers";
    r.column = "c<" + std::to_string(i) + ">";
    r.description = "rule & text " + std::to_string(i);
    r.rowsChecked = 100;
    r.wrongRows = 3;
  }
  return rules;
}

// The records of a run the way the runs add them, with what makes groups:
// scans of tables A, B, A (one rule in both scans of A), two key sets in one
// scan, records of no rule, a table named "", a row filter, NULLs, texts to
// escape in both forms, applied rules that vary by record, and enough bytes
// for the spill to reach its file. With `count_first` each record is
// offered to CountUnlisted first and added only when it is not counted
// there, as a verification run does.
void Fill(ReportWriter& w, bool cleaning, bool count_first = false) {
  w.SetRules(Rules(4));
  const auto add = [&](uint32_t row, const char* table, const std::string& column,
                       const std::string& value, const std::string& rule, const char* where,
                       bool isNull = false) {
    const std::string key = "k" + std::to_string(row) + (row % 7 == 0 ? "\t<&>" : "");
    const std::string newValue = cleaning ? (row % 5 == 0 ? "NULL" : "new \\ " + value) : "";
    if (count_first && w.CountUnlisted(table, where)) return;
    w.AddRecord(row, table, column, isNull ? "NULL" : value, newValue, rule, where, key, isNull,
                cleaning && row % 5 == 0);
  };
  w.SetKeyColumns("ID");
  for (uint32_t row = 1; row <= 3000; ++row) {
    w.SetRecordRule(0);
    add(row, "customers", "c<0>", "v<" + std::to_string(row) + ">'\"", "rule & text 0", "",
        row % 11 == 0);
    if (row % 3 == 0) {
      w.SetRecordRule(1);
      // The compared value is part of the applied rule.
      add(row, "customers", "c<1>", " padded\t", "rule 1 (" + std::to_string(row % 4) + ")", "");
    }
    if (row % 100 == 0) {
      w.SetKeyColumns("ID,SUB");
      w.SetRecordRule(3);
      add(row, "customers", "c<3>", "line\nbreak", "rule 3", "");
      w.SetKeyColumns("ID");
    }
    if (row % 500 == 0) {
      w.SetRecordRule(UINT32_MAX);
      add(row, "customers", "free", "", "no rule", "");
    }
  }
  w.SetKeyColumns("");
  w.SetRecordRule(2);
  for (uint32_t row = 1; row <= 40; ++row) add(row, "orders", "c<2>", "o", "rule 2", "id > 5");
  w.SetRecordRule(UINT32_MAX);
  add(1, "", "c", "x", "no table", "");
  w.SetKeyColumns("ID");
  w.SetRecordRule(0);
  for (uint32_t row = 1; row <= 5; ++row)
    add(row, "customers", "c<0>", "again", "rule & text 0", "");
}

TEST(StreamedReportTest, SameBytesAsKeptRecords) {
  TempDir dir;
  for (int32_t format : {FormatHtml, FormatText}) {
    for (int32_t kind : {0, 1}) {
      for (int32_t limit : {0, 1, 4, 2999, 3002, 10000}) {
        if (format != FormatHtml && limit != 0 && limit != 4) continue;
        SCOPED_TRACE(std::to_string(format) + " kind " + std::to_string(kind) + " limit " +
                     std::to_string(limit));
        ReportWriter kept;
        kept.Reset(format);
        kept.SetRecordLimit(limit);
        Fill(kept, kind == 1);
        ReportWriter streamed;
        streamed.SetSpillFolder(dir.path());
        streamed.Reset(format);
        streamed.SetRecordLimit(limit);
        streamed.StreamRecords(kind);
        Fill(streamed, kind == 1);
        EXPECT_EQ(streamed.RecordCount(), kept.RecordCount());
        ASSERT_EQ(kept.WriteExecutionReport(dir.File("kept"), "PK", kind), ReportStatus::kWritten);
        ASSERT_EQ(streamed.WriteExecutionReport(dir.File("streamed"), "PK", kind),
                  ReportStatus::kWritten)
            << streamed.LastError();
        const std::string want = WithoutTime(ReadFile(dir.File("kept")));
        const std::string got = WithoutTime(ReadFile(dir.File("streamed")));
        ASSERT_GT(want.size(), 5000u);
        EXPECT_TRUE(got == want) << "sizes " << got.size() << " " << want.size();
        // Records the report only counts, offered to CountUnlisted and not
        // added: the same report.
        ReportWriter counted;
        counted.SetSpillFolder(dir.path());
        counted.Reset(format);
        counted.SetRecordLimit(limit);
        counted.StreamRecords(kind);
        Fill(counted, kind == 1, true);
        EXPECT_EQ(counted.RecordCount(), kept.RecordCount());
        ASSERT_EQ(counted.WriteExecutionReport(dir.File("counted"), "PK", kind),
                  ReportStatus::kWritten);
        EXPECT_TRUE(WithoutTime(ReadFile(dir.File("counted"))) == want) << "counted first";
        // A second write gives the same report again.
        ASSERT_EQ(streamed.WriteExecutionReport(dir.File("again"), "PK", kind),
                  ReportStatus::kWritten);
        EXPECT_TRUE(WithoutTime(ReadFile(dir.File("again"))) == want);
      }
    }
  }
  // The spill's file never shows in its folder: only the four reports do.
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
  EXPECT_EQ(entries, 4u);
}

TEST(StreamedReportTest, MemoryStaysFlatWhateverTheNumberOfRecords) {
  TempDir dir;
  for (int32_t format : {FormatText, FormatHtml}) {
    SCOPED_TRACE(format);
    ReportWriter w;
    w.SetSpillFolder(dir.path());
    w.Reset(format);
    w.SetRecordLimit(1000);
    w.SetRules(Rules(4));
    w.StreamRecords(0);
    w.SetKeyColumns("ID");
    size_t most = 0;
    std::string value;
    for (uint32_t row = 1; row <= 250000; ++row) {
      for (uint32_t rule = 0; rule < 4; ++rule) {
        w.SetRecordRule(rule);
        value = "wrong value " + std::to_string(row);
        w.AddRecord(row, "customers", "c" + std::to_string(rule), value,
                    "", "rule " + std::to_string(rule) + " (" + std::to_string(row % 3) + ")", "",
                    std::to_string(row));
      }
      if (row % 10000 == 0) most = std::max(most, w.HeldBytes());
    }
    EXPECT_EQ(w.RecordCount(), 1000000u);
    // Some 40 MB of records; the writer holds its buffers and little else.
    EXPECT_LT(most, size_t{6} * 1024 * 1024);
    ASSERT_EQ(w.WriteExecutionReport(dir.File("r"), "", 0), ReportStatus::kWritten);
    const std::string report = ReadFile(dir.File("r"));
    if (format == FormatText) {
      size_t lines = 0;
      for (char c : report) lines += c == '\n';
      EXPECT_EQ(lines, 1000000u + 1);  // and the header
    } else {
      EXPECT_NE(report.find("249,000 more records are not listed"), std::string::npos);
    }
  }
}

// Every way the spill can fail ends the same: no report, the old file as it
// was, the failure named, nothing left behind.
void ExpectNoReport(ReportWriter& w, const std::string& path, const std::string& cause) {
  EXPECT_EQ(w.WriteExecutionReport(path, "", 0), ReportStatus::kNotCreated);
  EXPECT_NE(w.LastError().find(cause), std::string::npos) << w.LastError();
  EXPECT_NE(theLog.GetLastRows(1).find("Report file not written"), std::string::npos);
  EXPECT_EQ(ReadFile(path), "earlier report");
}

void AddMany(ReportWriter& w) {
  w.SetKeyColumns("ID");
  for (uint32_t row = 1; row <= 50000; ++row)
    w.AddRecord(row, "T", "C", "a wrong value of some length", "", "T.C is e-mail address", "",
                std::to_string(row));
}

TEST(StreamedReportTest, SpillThatCannotBeCreated) {
  for (int32_t format : {FormatHtml, FormatText}) {
    SCOPED_TRACE(format);
    TempDir dir;
    const std::string path = dir.File("report");
    WriteFile(path, "earlier report");
    ReportWriter w;
    w.SetSpillFolder(dir.File("missing"));
    w.Reset(format);
    w.StreamRecords(0);
    AddMany(w);
    EXPECT_EQ(w.RecordCount(), 50000u);
    ExpectNoReport(w, path, "cannot create a temporary file in " + dir.File("missing"));
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
    EXPECT_EQ(entries, 1u);
    // Reset leaves the failed spill behind: the next run reports again.
    w.SetSpillFolder(dir.path());
    w.Reset(format);
    w.StreamRecords(0);
    AddMany(w);
    EXPECT_EQ(w.WriteExecutionReport(path, "", 0), ReportStatus::kWritten) << w.LastError();
  }
}

// The spill's disk fills up: a file size limit makes write(2) fail, as
// ENOSPC would. In a child process, which the limit may not outlive; the
// exit code names the first check that failed.
int SpillUnderSizeLimit(const std::string& folder, const std::string& path, int32_t format) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{100 * 1024, 100 * 1024};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
  ReportWriter w;
  w.SetSpillFolder(folder);
  w.Reset(format);
  w.StreamRecords(0);
  AddMany(w);
  if (w.WriteExecutionReport(path, "", 0) != ReportStatus::kNotCreated) return 3;
  if (w.LastError().find("cannot write the temporary file in " + folder) == std::string::npos)
    return 4;
  if (ReadFile(path) != "earlier report") return 5;
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) entries += e.exists();
  if (entries != 1) return 6;
  return 0;
}

TEST(StreamedReportTest, SpillOnAFullDisk) {
  for (int32_t format : {FormatHtml, FormatText}) {
    SCOPED_TRACE(format);
    TempDir dir;
    const std::string path = dir.File("report");
    WriteFile(path, "earlier report");
    EXPECT_EXIT(std::_Exit(SpillUnderSizeLimit(dir.path(), path, format)),
                ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
