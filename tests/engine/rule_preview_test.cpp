// The editors' rule preview on real SQLite files: its counts, rows and
// statements are those of a one-rule run over the same rows (a table of
// fewer rows than the preview reads, and the first rows of a bigger one),
// the database is unchanged after a cleaning preview, and what cannot run
// comes back as error text.

#include "engine/rule_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "run_fixture.h"

namespace {

using enginetest::MakeRule;
using enginetest::SqliteExec;
using enginetest::SqliteValue;
using runtest::CleanRule;
using runtest::RunBench;

// Rows 1..n of a table of names, codes, amounts and notes with NULLs, blanks
// and values that some rules find wrong.
std::string FillSql(const std::string& table, int n) {
  return "create table " + table +
         " (ID integer primary key, NAME text, CODE text, AMOUNT integer, NOTE text);\n"
         "with recursive k(i) as (select 1 union all select i + 1 from k where i < " +
         std::to_string(n) +
         ")\n"
         "insert into " + table +
         " select i, case when i % 7 = 0 then null when i % 5 = 0 then ' pad ' || i else 'n' || i "
         "end, case i % 4 when 0 then 'AB-12' when 1 then 'xy' when 2 then 'CD-99' else '' end, "
         "i % 50, case when i % 3 = 0 then 'x' end from k;\n";
}

class RulePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("preview.db");
    SqliteExec(db_, FillSql("SMALL", 300) + FillSql("BIG", 2500) +
                        "create table REF (CODE text);\n"
                        "insert into REF values ('AB-12'), ('xy');\n");
    bench_ = std::make_unique<RunBench>(0, "Database=" + db_);
    bench_->reviewer.script = [](StatementReview&) { return ReviewChoice::kCancel; };  // never executes
  }

  RunnerHost Host() {
    RunnerHost h;
    h.mainSession = [this] { return bench_->main.get(); };
    h.lookupSession = [this] { return bench_->lookup.get(); };
    h.settings = &bench_->settings;
    h.libraryPath = enginetest::LibraryFile();
    return h;
  }

  // All rows of `table` as one text.
  std::string Dump(const std::string& table) {
    return SqliteValue(db_, "select count(*) || ':' || group_concat(ID || '|' || ifnull(NAME, '~') "
                            "|| '|' || CODE || '|' || AMOUNT || '|' || ifnull(NOTE, '~'), ';') from " +
                                table);
  }

  // The preview of `rule` on `table` against a one-rule run of it on
  // `run_table`, or ("") on a copy of the rows the preview reads.
  void ExpectSameAsRun(Rule rule, const std::string& table, const std::string& run_table) {
    rule.table = table;
    const RulePreview p = PreviewRule(rule, Host());
    ASSERT_TRUE(p.tableRead);
    // At most the preview's rows, fewer with a row filter or a rule that ends
    // the table's cleaning.
    EXPECT_LE(p.rowsRead, 1000);

    if (run_table.empty()) {
      // The rows the preview read: the first 1,000 of the table that pass
      // the rule's filter, copied into a table of their own.
      SqliteExec(db_, "drop table if exists FIRST_ROWS;\n"
                      "create table FIRST_ROWS (ID integer primary key, NAME text, CODE text, "
                      "AMOUNT integer, NOTE text);\n"
                      "insert into FIRST_ROWS select * from " + table +
                          (rule.where.empty() ? std::string() : " where " + rule.where) +
                          " order by ID limit 1000;");
      rule.table = "FIRST_ROWS";
    } else {
      rule.table = run_table;
    }
    bench_->SetRules({rule});
    const std::string report = dir_.File("run.txt");
    if (rule.isVeldra == 1)
      bench_->Clean(report);
    else
      bench_->Verify(report);
    const RunOutcome& o = bench_->runner->outcome;
    ASSERT_EQ(o.ruleResults.size(), 1u);
    EXPECT_EQ(p.rowsChecked, o.ruleResults[0].rowsChecked);
    EXPECT_EQ(p.rowsReported, o.ruleResults[0].wrongRows);
    EXPECT_EQ(p.rowsRead, o.rowsRead);
    if (table == "BIG" && rule.terminate == 0) {
      EXPECT_EQ(p.rowsRead, 1000);
    }
    EXPECT_GT(p.rowsChecked, 0);

    const ReportWriter& w = bench_->runner->report;
    ASSERT_EQ(p.rows.size(), std::min<size_t>(RulePreview::kShownRows, w.RecordCount()));
    for (size_t i = 0; i < p.rows.size(); ++i) {
      const ReportRecord want = w.Record(i);
      SCOPED_TRACE("row " + std::to_string(i));
      EXPECT_EQ(p.rows[i].row, want.row);
      EXPECT_EQ(p.rows[i].keyValues, want.keyValues);
      EXPECT_EQ(p.rows[i].value, want.value);
      EXPECT_EQ(p.rows[i].newValue, want.newValue);
    }
    if (rule.isVeldra == 1) {
      EXPECT_EQ(p.statementCount, o.statementsMade);
      EXPECT_LE(p.statements.size(), RulePreview::kShownRows);
    }
  }

  std::vector<Rule> Rules() {
    std::vector<Rule> rules;
    rules.push_back(MakeRule("", "NAME", kCheckMatchRegex, "^n[0-9]+$"));
    rules.push_back(MakeRule("", "AMOUNT", kCheckCompareValue, "25", kOpLess));
    Rule range = MakeRule("", "AMOUNT", kCheckInRange);
    range.from = "10";
    range.to = "30";
    range.where = "NOTE is null";
    rules.push_back(range);
    rules.push_back(MakeRule("", "NAME", kCheckIsNull));
    rules.back().not_ = 1;
    rules.push_back(MakeRule("", "CODE", kCheckInValueList, "AB-12,xy"));
    rules.push_back(MakeRule("", "CODE", kCheckInQueryResult, "select CODE from REF"));
    Rule keyed = MakeRule("", "CODE", kCheckIsEmpty);
    keyed.not_ = 1;
    keyed.Key = {"NAME", "AMOUNT"};
    rules.push_back(keyed);
    rules.push_back(CleanRule("", "NAME", kCheckContains, "pad", kActTrimBoth));
    rules.push_back(CleanRule("", "CODE", kCheckCompareValue, "xy", kActReplaceValue, "XY"));
    rules.push_back(CleanRule("", "NOTE", kCheckIsNull, "", kActSetNull));
    rules.push_back(CleanRule("", "AMOUNT", kCheckCompareValue, "0", kActDeleteRow));
    rules.push_back(CleanRule("", "CODE", kCheckUnconditional, "", kActCustomSql,
                              "update REF set CODE = '%VALUE%'"));
    rules.push_back(CleanRule("", "NAME", kCheckMatchRegex, "5", kActReplaceAll, "five"));
    rules.back().value = "5";
    Rule stop = CleanRule("", "AMOUNT", kCheckCompareValue, "40", kActReplaceValue, "0");
    stop.terminate = 1;
    rules.push_back(stop);
    return rules;
  }

  TempDir dir_;
  std::string db_;
  std::unique_ptr<RunBench> bench_;
};

TEST_F(RulePreviewTest, CountsOfASmallTableAreThoseOfARun) {
  for (const Rule& rule : Rules()) {
    SCOPED_TRACE(rule.Describe());
    ExpectSameAsRun(rule, "SMALL", "SMALL");
  }
}

TEST_F(RulePreviewTest, BigTableIsPreviewedOnItsFirstRows) {
  for (const Rule& rule : Rules()) {
    SCOPED_TRACE(rule.Describe());
    ExpectSameAsRun(rule, "BIG", "");
  }
}

TEST_F(RulePreviewTest, CleaningPreviewChangesNothing) {
  const std::string before_big = Dump("BIG");
  const std::string before_ref = SqliteValue(db_, "select group_concat(CODE) from REF");
  for (const Rule& rule : Rules()) {
    if (rule.isVeldra != 1) continue;
    SCOPED_TRACE(rule.Describe());
    Rule r = rule;
    r.table = "BIG";
    const RulePreview p = PreviewRule(r, Host());
    EXPECT_GT(p.statementCount, 0);
    EXPECT_FALSE(p.statements.empty());
    EXPECT_TRUE(bench_->runner->statements.empty());
  }
  EXPECT_EQ(Dump("BIG"), before_big);
  EXPECT_EQ(SqliteValue(db_, "select group_concat(CODE) from REF"), before_ref);
  // The session is left without an open scan or transaction.
  EXPECT_FALSE(bench_->main->InTransaction());
}

TEST_F(RulePreviewTest, RowsShowKeyValueAndNewValue) {
  Rule r = CleanRule("SMALL", "CODE", kCheckCompareValue, "xy", kActReplaceValue, "XY");
  const RulePreview p = PreviewRule(r, Host());
  EXPECT_EQ(p.rowsReported, 75);
  ASSERT_EQ(p.rows.size(), RulePreview::kShownRows);
  EXPECT_EQ(p.keyNames, "ID");
  EXPECT_EQ(p.rows[0].keyValues, "1");
  EXPECT_EQ(p.rows[0].value, "xy");
  EXPECT_EQ(p.rows[0].newValue, "XY");
  EXPECT_EQ(p.rows[1].keyValues, "5");
  ASSERT_FALSE(p.statements.empty());
  EXPECT_EQ(p.statements[0], "update \"SMALL\" set \"CODE\"='XY' where \"ID\"=1");
  EXPECT_TRUE(p.errors.empty());
}

// A disabled rule is previewed all the same.
TEST_F(RulePreviewTest, DisabledRuleIsPreviewed) {
  Rule r = MakeRule("SMALL", "NAME", kCheckIsNull);
  r.enabled = 0;
  const RulePreview p = PreviewRule(r, Host());
  EXPECT_EQ(p.rowsChecked, 300);
  EXPECT_EQ(p.rowsReported, 300 - 42);
}

TEST_F(RulePreviewTest, WhatCannotRunGivesItsErrorText) {
  enginetest::LogCapture log;
  struct Case {
    const char* name;
    Rule rule;
    const char* wantText;  // part of the first error
  } cases[] = {
      {"table", MakeRule("NOPE", "NAME", kCheckIsNull), "NOPE"},
      {"column", MakeRule("SMALL", "MPG", kCheckIsNull), "MPG"},
      {"filter", [] { Rule r = MakeRule("SMALL", "NAME", kCheckIsNull); r.where = "NOCOL > 1"; return r; }(),
       "row filter"},
      {"two statements",
       [] { Rule r = MakeRule("SMALL", "NAME", kCheckIsNull); r.where = "1=1; delete from SMALL"; return r; }(),
       "row filter"},
      {"query", MakeRule("SMALL", "CODE", kCheckCompareQuery, "select nothing from nowhere"),
       "nowhere"},
      {"formula", MakeRule("SMALL", "AMOUNT", kCheckCompareValue, "$$((1 + 2)"), "formula"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RulePreview p = PreviewRule(c.rule, Host());
    ASSERT_FALSE(p.errors.empty());
    EXPECT_NE(p.errors[0].find(c.wantText), std::string::npos) << p.errors[0];
  }
  EXPECT_EQ(Dump("SMALL").substr(0, 4), "300:");
}

// The rule's own SQL runs on sessions that cannot write: a lookup query that
// would change a table fails with the database's message; afterwards the
// sessions write again (a cleaning run executes its statements).
TEST_F(RulePreviewTest, SqlOfTheRuleCannotWrite) {
  enginetest::LogCapture log;
  const std::string before = SqliteValue(db_, "select group_concat(CODE) from REF");
  const Rule writers[] = {
      MakeRule("SMALL", "CODE", kCheckCompareQuery, "delete from REF returning CODE"),
      MakeRule("SMALL", "CODE", kCheckInQueryResult, "insert into REF values ('zz') returning CODE"),
      MakeRule("SMALL", "CODE", kCheckCompareQuery,
               "update REF set CODE = @'CODE' where CODE = 'xy' returning CODE"),
  };
  for (const Rule& rule : writers) {
    SCOPED_TRACE(rule.value);
    const RulePreview p = PreviewRule(rule, Host());
    EXPECT_TRUE(p.tableRead);
    ASSERT_FALSE(p.errors.empty());
    EXPECT_NE(p.errors[0].find("readonly"), std::string::npos) << p.errors[0];
    EXPECT_EQ(SqliteValue(db_, "select group_concat(CODE) from REF"), before);
  }

  bench_->console = 1;
  bench_->SetRules({CleanRule("SMALL", "CODE", kCheckCompareValue, "xy", kActReplaceValue, "XY")});
  bench_->Clean(dir_.File("clean.txt"));
  EXPECT_EQ(bench_->runner->outcome.executed, 75);
  EXPECT_EQ(SqliteValue(db_, "select count(*) from SMALL where CODE = 'XY'"), "75");
  EXPECT_TRUE(CDB::isOK(bench_->lookup->Execute("insert into REF values ('w')")))
      << bench_->lookup->LastError;
  bench_->lookup->CloseCursor(0);
  EXPECT_EQ(SqliteValue(db_, "select count(*) from REF"), "3");
}

TEST_F(RulePreviewTest, PatternStoppedAtALimitIsReported) {
  // The search explodes before the 'a' alternative gets its turn.
  SqliteExec(db_, "create table H (V text); insert into H values ('" + std::string(40, 'x') +
                      "a');");
  enginetest::LogCapture log;
  const RulePreview p = PreviewRule(MakeRule("H", "V", kCheckMatchRegex, "(x+x+)+y|a"), Host());
  EXPECT_EQ(p.undecidedRows, 1);
  ASSERT_FALSE(p.errors.empty());
  EXPECT_NE(p.errors.back().find("undecided"), std::string::npos) << p.errors.back();
}

// A connection lost in the middle of the preview's rows is no end of the
// table: the preview says so instead of showing counts of a shorter table.
TEST_F(RulePreviewTest, AConnectionLostDuringThePreviewIsSaid) {
  // The 50th fetch of the session falls inside the table's 300 rows, after
  // the few the preview's set-up needs.
  DbFaultPlan drop;
  drop.dropAtFetch = 50;
  bench_->main->InjectFaults(drop);
  const RulePreview p = PreviewRule(MakeRule("SMALL", "NAME", kCheckIsNull), Host());
  EXPECT_TRUE(p.tableRead);
  EXPECT_GT(p.rowsRead, 0);
  EXPECT_LT(p.rowsRead, 300);
  std::string all;
  for (const std::string& e : p.errors) all += e + "\n";
  EXPECT_NE(all.find("table 'SMALL' was not read to its end"), std::string::npos) << all;
  EXPECT_NE(all.find("was lost after row " + std::to_string(p.rowsRead)), std::string::npos) << all;
}

TEST_F(RulePreviewTest, NoConnectionGivesItsErrorText) {
  bench_->main->Disconnect();
  const RulePreview p = PreviewRule(MakeRule("SMALL", "NAME", kCheckIsNull), Host());
  EXPECT_FALSE(p.tableRead);
  ASSERT_FALSE(p.errors.empty());
  EXPECT_NE(p.errors[0].find("cannot connect"), std::string::npos) << p.errors[0];
}

}  // namespace
