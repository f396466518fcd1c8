// The same console runs through the ODBC session and through the native
// session (dsType 2) give byte-identical reports: the benchmark's rules (ten,
// patterns among them) over generated customer rows with their faults, in
// the HTML and the text report, and a cleaning run's report and statements.
// PostgreSQL only: the comparison is between its two sessions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program_support.h"
#include "common/db.h"
#include "support/pg.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

constexpr int kRows = 3000;

// `text` with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Copies the generated table from the SQLite file into `schema` on the
// fixture's server, through the native session, values as bound text. The
// columns where the generator puts faults a typed column refuses ("5k" as a
// credit limit, impossible dates) are text.
void CopyTable(const std::string& sqlite_file, const std::string& schema) {
  ASSERT_EQ(testpg::Psql("create schema " + schema + ";"
                         "create table " + schema + ".bench_customers (id integer primary key, first_name varchar(40), "
                         "last_name varchar(60), email varchar(120), phone varchar(30), mobile varchar(30), "
                         "street varchar(120), city varchar(60), state varchar(20), zip varchar(12), "
                         "country char(3), currency char(4), birth_date text, website varchar(200), "
                         "last_login_ip varchar(40), credit_limit text, status varchar(12), "
                         "created_at text, note text)"),
            0);
  auto lite = CDB::newDB(DS_SQLITE);
  CONN_INFO from;
  from.connectionString = "Database=" + sqlite_file;
  ASSERT_EQ(lite->Connect(from), DbStatus::kOk) << lite->LastError;
  auto pg = CDB::newDB(DS_PGSQL);
  ASSERT_EQ(pg->Connect(testpg::Connection(DS_PGSQL, schema)), DbStatus::kOk) << pg->LastError;
  ASSERT_EQ(lite->Execute("select * from bench_customers order by id", 0), DbStatus::kOk) << lite->LastError;
  int32_t n = 0;
  lite->NumResultColumns(n, 0);
  ASSERT_EQ(n, 19);
  std::string insert = "insert into bench_customers values (?";
  for (int32_t c = 1; c < n; ++c) insert += ", ?";
  insert += ")";
  ASSERT_EQ(pg->BeginTransaction(), DbStatus::kOk);
  std::vector<std::optional<std::string>> values(static_cast<size_t>(n));
  std::string text;
  while (lite->Fetch(0) == DbStatus::kOk) {
    for (int32_t c = 1; c <= n; ++c) {
      int32_t len = 0;
      lite->GetData(c, text, len, 0, 0);
      values[static_cast<size_t>(c - 1)] = len == -1 ? std::nullopt : std::optional<std::string>(text);
    }
    ASSERT_EQ(pg->ExecuteParams(insert, values, 0), DbStatus::kOk) << pg->LastError;
  }
  ASSERT_EQ(pg->Commit(), DbStatus::kOk) << pg->LastError;
}

class Schema {
 public:
  Schema() {
    static std::atomic<int> counter{0};
    name = "vr_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  }
  ~Schema() { testpg::Psql("drop schema if exists " + name + " cascade"); }
  std::string name;
};

// The project file `project` with its connection made of kind `kind` (in
// `schema`), its reports named after the kind.
std::string ForKind(const std::string& project, int32_t kind, const std::string& schema) {
  std::string out;
  std::istringstream in(project);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Connection.dsType=", 0) == 0) {
      line = "Connection.dsType=" + std::to_string(kind);
    } else if (line.rfind("Connection.connectionString=", 0) == 0) {
      line = "Connection.connectionString=" + testpg::Connection(kind, schema).connectionString;
    } else if (line.rfind("VerifyReport=", 0) == 0 || line.rfind("ClearReport=", 0) == 0) {
      const size_t eq = line.find('=');
      if (eq + 1 < line.size()) line = line.substr(0, eq + 1) + testpg::KindName(kind) + "-" + line.substr(eq + 1);
    }
    out += line + "\n";
  }
  return out;
}

TEST(ConsoleReportsPgTest, ReportsThroughBothSessionsAreTheSame) {
  TempDir home, dir;
  const std::string lite = dir.File("bench.db");
  const std::string gen = testenv::BinaryDir() + "/bin/veldra-demo-db --bench " + std::to_string(kRows) +
                          " --quiet " + ShellQuote(lite) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(gen.c_str()), 0) << gen;
  // A copy for each kind: the cleaning runs change their rows.
  Schema schemas[2];
  for (const Schema& schema : schemas) {
    CopyTable(lite, schema.name);
    if (HasFatalFailure()) return;
  }

  const std::string verify = ReadFile(testenv::SourceDir() + "/bench/e2e/verify-bench.vdp");
  const std::string clean = ReadFile(testenv::SourceDir() + "/bench/e2e/clean-bench.vdp");
  ASSERT_FALSE(verify.empty());
  ASSERT_FALSE(clean.empty());
  struct Case {
    const char* name;
    std::string project;
    const char* switch_;
    const char* report;
  } cases[] = {
      {"verification, HTML", verify, "-v", "verify-report.html"},
      {"verification, text", Replaced(verify, "Format1=0", "Format1=2"), "-v", "verify-report.html"},
      {"cleaning, HTML", clean, "-r", "clean-report.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reports[2];
    for (const int32_t kind : {DS_ODBC, DS_PGSQL}) {
      const std::string file = dir.File(testpg::KindName(kind) + ".vdp");
      ASSERT_TRUE(WriteFile(file, ForKind(c.project, kind, schemas[kind == DS_PGSQL].name)));
      const Outcome run = Veldra({"-c", c.switch_, file}, home);
      ASSERT_EQ(run.status, 0) << run.err;
      reports[kind == DS_PGSQL] = ReadFile(dir.File(testpg::KindName(kind) + "-" + c.report));
      ASSERT_FALSE(reports[kind == DS_PGSQL].empty()) << c.report;
    }
    // The reports name their connection, each as its kind describes it
    // (HTML-escaped in the HTML report), and their time: the rest is the
    // same.
    std::string texts[2];
    for (const int32_t kind : {DS_ODBC, DS_PGSQL}) {
      const std::string shown = testpg::Connection(kind, schemas[kind == DS_PGSQL].name).ConInfo(1, 1);
      texts[kind == DS_PGSQL] = Replaced(Replaced(reports[kind == DS_PGSQL], shown, "<connection>"),
                                         Replaced(shown, "'", "&#39;"), "<connection>");
      // And the time each run started.
      static const std::regex time(R"(\d\d-[A-Z][a-z][a-z]-\d{4} \d\d:\d\d:\d\d)");
      texts[kind == DS_PGSQL] = std::regex_replace(texts[kind == DS_PGSQL], time, "<time>");
    }
    const std::string& odbc = texts[0];
    const std::string& native = texts[1];
    if (native != odbc) {
      WriteFile(testenv::BinaryDir() + "/pg/report-odbc.txt", odbc);
      WriteFile(testenv::BinaryDir() + "/pg/report-libpq.txt", native);
    }
    EXPECT_EQ(native.size(), odbc.size());
    EXPECT_TRUE(native == odbc) << "the reports differ";
  }
}

}  // namespace
