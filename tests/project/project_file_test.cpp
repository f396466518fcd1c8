/*
 * Exercises saving and loading of project files by writing real files into a temporary folder and
 * checking the returned values, the raw text and the folder's contents. Most tests build
 * properties and a rule list, pass their addresses to SaveProjectFile, and load the result into
 * fresh or deliberately pre-filled objects, so leftovers from before the load would show. Others
 * start from hand-made text to pin down defaults for damaged input, or provoke failing writes and
 * check that the old file survives. The last test needs no file: it resolves relative database
 * paths against a project folder.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/log.h"
#include "common/sysreg.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

// The column is fixed to "col" and every other field keeps the default of Rule, so a test states
// just what it depends on.
Rule MakeRule(int kind, const std::string& table, int32_t check) {
  Rule r;
  r.isVeldra = kind;
  r.table = table;
  r.column = "col";
  r.colCheck = check;
  return r;
}

// Owns the properties and rules whose addresses the save calls take, so it has to outlive each of
// those calls.
struct Project {
  ProjectProperties props;
  RuleCollection rules;
};

// The values are picked to strain a line-based key=value format: a line break, semicolons and
// equals signs inside text, quotes, and rules with and without their own connection. Tests rely on
// there being exactly three rules.
Project Sample() {
  Project p;
  p.props.author = "Ann";
  p.props.description = "multi\nline; description = with equals";
  p.props.verifyReport = "/r/v-$DATE$.html";
  p.props.clearReport = "/r/c-$TIME$.txt";
  p.props.verifyFormat = 1;
  p.props.clearFormat = 2;
  Rule a = MakeRule(0, "customers", kCheckMatchRegex);
  a.value = "^[A-Z][a-z]+$";
  a.Key = {"id", "sub"};
  a.CustomConn = 1;
  a.CustomConnInfo.dsType = 1;
  a.CustomConnInfo.mode = 1;
  a.CustomConnInfo.connectionString = "DSN=x";
  Rule b = MakeRule(0, "orders", kCheckInRange);
  b.from = "1";
  b.to = "99";
  b.where = "status <> 'void'";
  Rule c = MakeRule(1, "orders", kCheckIsEmpty);
  c.Action = kActReplaceValue;
  // The leading tab and trailing blank would be lost if the writer or reader trimmed values, and
  // the comparison after loading would then fail.
  c.ActParams = "\tn/a ";
  c.name = "kept name";
  c.enabled = 0;
  for (const Rule& r : {a, b, c}) p.rules.Append(r);
  return p;
}

// The count is asserted first because At(i) is then used on both lists up to that count. enabled,
// isVeldra and name are compared on their own, so the result does not hang on whether Differs
// looks at them. A failed ASSERT leaves just this helper, not the calling test.
void ExpectSameRules(const RuleCollection& got, const RuleCollection& want) {
  ASSERT_EQ(got.Count(), want.Count());
  for (size_t i = 0; i < got.Count(); ++i) {
    const Rule& g = got.At(i);
    const Rule& w = want.At(i);
    EXPECT_EQ(g.Differs(w), 0) << "rule " << i;
    EXPECT_EQ(g.enabled, w.enabled) << "rule " << i;
    EXPECT_EQ(g.isVeldra, w.isVeldra) << "rule " << i;
    EXPECT_EQ(g.name, w.name) << "rule " << i;
  }
}

TEST(ProjectFileTest, RoundTripRuleByRuleAndProperties) {
  TempDir dir;
  const std::string path = dir.File("p.vdp");
  const Project p = Sample();
  CONN_INFO conn;
  conn.dsType = 0;
  conn.mode = 1;
  conn.connectionString = "Database=/data/shop.db";
  std::string error;
  ASSERT_TRUE(SaveProjectFile(path, {&conn, &p.props, &p.rules}, false, &error)) << error;

  ProjectProperties props;
  RuleCollection rules;
  // A rule already in the list must be replaced by the load, not added to: three rules are
  // expected afterwards, not four.
  rules.Append(MakeRule(0, "stale", 0));
  const LoadedProject loaded = LoadProjectFile(path, false, props, rules);
  EXPECT_TRUE(loaded.hasConnection);
  EXPECT_FALSE(loaded.connection != conn);
  EXPECT_EQ(loaded.items, 3);
  EXPECT_TRUE(props.SameSaved(p.props));
  ExpectSameRules(rules, p.rules);
}

TEST(ProjectFileTest, WrittenForm) {
  TempDir dir;
  const std::string path = dir.File("p.vdp");
  ProjectProperties props;
  RuleCollection rules;
  Rule r = MakeRule(0, "t", kCheckIsNull);
  rules.Append(r);
  ASSERT_TRUE(SaveProjectFile(path, {nullptr, &props, &rules}, false, nullptr));
  const std::string text = ReadFile(path);
  // No connection when none is open; General first with its keys in order.
  EXPECT_EQ(text.find("Connection"), std::string::npos);
  // rfind with position 0 can match only at the very start, so this is a prefix test. It fixes the
  // order of the keys as well as their values; a new key in this stretch has to be added here too.
  EXPECT_EQ(text.rfind("[General]\nFormat1=0\nFormat2=0\nAuthor=\nNote=\nVerifyReport=\nClearReport=\nMaxReportRows=1000\n"
                       "Items=1\n"
                       "[Rule1]\nenabled=1\nisVeldra=0\nname=\nnote=\ntable=t\ncolumn=col\n",
                       0),
            0u)
      << text;
  // The leading line break ties the match to the start of a line, so a longer key ending in
  // KnownData would not satisfy it.
  EXPECT_NE(text.find("\nKnownData=0\nnKeys=0\n"), std::string::npos);

  // No rules: Items 0 and no rule sections; loading gives an empty list.
  RuleCollection none;
  // Saves over the file that held one rule, so a surviving [Rule1] section would be noticed. The
  // list loaded into also starts with one rule, which the load has to remove.
  ASSERT_TRUE(SaveProjectFile(path, {nullptr, &props, &none}, false, nullptr));
  EXPECT_EQ(ReadFile(path).find("[Rule"), std::string::npos);
  RuleCollection back;
  back.Append(r);
  LoadProjectFile(path, false, props, back);
  EXPECT_EQ(back.Count(), 0u);
}

TEST(ProjectFileTest, HandWrittenFileLoads) {
  ProjectProperties props;
  RuleCollection rules;
  // The expectations below mirror this fixture's text, so the two have to be changed together.
  const std::string path = testenv::SourceDir() + "/tests/project/fixtures/hand_written.vdp";
  const LoadedProject p = LoadProjectFile(path, false, props, rules);
  EXPECT_FALSE(p.unreadable);
  EXPECT_EQ(p.damagedLines, 0);
  EXPECT_TRUE(p.hasConnection);
  EXPECT_EQ(p.connection.dsType, 0);
  EXPECT_EQ(p.connection.mode, 1);
  // Loading keeps the path as it was typed; only ResolvedAgainst makes it absolute, and it leaves
  // ReadOnly=1 in place.
  EXPECT_EQ(p.connection.connectionString, "Database=data/shop.db;ReadOnly=1");
  EXPECT_EQ(p.connection.ResolvedAgainst("/projects/shop").connectionString,
            "Database=/projects/shop/data/shop.db;ReadOnly=1");

  EXPECT_EQ(props.verifyFormat, 2);
  EXPECT_EQ(props.clearFormat, 1);
  EXPECT_EQ(props.author, "Ann Example");
  EXPECT_EQ(props.description, "Checks of the shop database; nightly");
  EXPECT_EQ(props.verifyReport, "/tmp/verify-$DATE$.txt");
  EXPECT_EQ(props.clearReport, "C:\\reports\\clean $TIME$.html");

  ASSERT_EQ(rules.Count(), 3u);
  EXPECT_EQ(rules.At(0).Describe(), "customers.email value is e-mail address");
  EXPECT_EQ(rules.At(0).Key, (std::vector<std::string>{"id", "region id"}));
  EXPECT_EQ(rules.At(0).CustomConn, 0);

  const Rule& r2 = rules.At(1);
  EXPECT_EQ(r2.enabled, 1);
  // The two blanks and the equals sign belong to the value: just the first equals sign of the line
  // separates key from value.
  EXPECT_EQ(r2.value, "  two leading blanks = kept");
  EXPECT_EQ(r2.Describe(),
            "customers.name != '  two leading blanks = kept', ignore case sensitivity [on country = 'DE' ]");
  EXPECT_EQ(r2.CustomConnInfo.dsType, 1);
  EXPECT_EQ(r2.CustomConnInfo.connectionString, "DSN=reference;UID=reader");
  EXPECT_EQ(r2.CustomConnInfo.owner, "public");

  const Rule& r3 = rules.At(2);
  EXPECT_EQ(r3.enabled, 0);
  EXPECT_EQ(r3.terminate, 1);
  // A line break inside a value comes back as a real one, and Describe passes it on unchanged.
  EXPECT_EQ(r3.ActParams, "empty note\nsecond line");
  EXPECT_EQ(r3.Describe(), "IF not (orders.note is empty) THEN write to log empty note\nsecond line");
}

TEST(ProjectFileTest, BadInputLoadsDefaults) {
  struct BadCase {
    const char* what;
    std::string bytes;
    size_t rules;
  };
  const std::string big_line(6 * 1024 * 1024, 'x');
  std::string binary;
  // Gives repeatable bytes without a random source. As 7919 is odd, any 256 successive steps yield
  // each byte value once, so the 4096 bytes include zeros, line breaks and bytes above 127.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  std::string many_entries = "[General]\nItems=1\n[Rule1]\n";
  for (int i = 0; i < 100000; ++i) many_entries += "k" + std::to_string(i) + "=v\n";
  // The last column is the expected rule count. A moderate Items wins over the sections present: 4
  // with two sections gives four rules. A huge one does not: 2147483647 with Rule1 and Rule3 gives
  // 3, the highest section number, and 999999999 without sections gives 0. Negative or non-numeric
  // counts give 0.
  const BadCase cases[] = {
      {"many entries in one section", many_entries, 1},
      {"empty file", "", 0},
      {"truncated", "[General]\nItems=2\n[Rule1]\ntable=t\ncolumn=c\nlev", 2},
      {"truncated section line", "[General]\nItems=1\n[Rul", 1},
      {"not a project", "#!/bin/sh\necho hello\nexit 0\n", 0},
      {"binary", binary, 0},
      {"one huge line", big_line, 0},
      {"huge value", "[General]\nItems=1\nNote=" + big_line + "\n[Rule1]\nvalue=" + big_line + "\n", 1},
      {"codes outside tables", "[General]\nItems=1\nFormat1=-3\n[Rule1]\ncolCheck=400\nAction=-9\nopCode=2147483647\n", 1},
      {"Items larger than the sections", "[General]\nItems=4\n[Rule1]\ntable=a\n[Rule2]\ntable=b\n", 4},
      {"Items huge", "[General]\nItems=2147483647\n[Rule1]\ntable=a\n[Rule3]\ntable=c\n", 3},
      {"Items huge, no rules", "[General]\nItems=999999999\n", 0},
      {"Items negative", "[General]\nItems=-1\n[Rule1]\ntable=a\n", 0},
      {"Items not a number", "[General]\nItems=many\n[Rule1]\ntable=a\n", 0},
      {"missing keys", "[General]\nItems=1\n[Rule1]\n", 1},
      {"nKeys huge", "[General]\nItems=1\n[Rule1]\nnKeys=2000000000\nKey0=a\n", 1},
      {"CRLF and blanks around keys", "[General]\r\n Items = 1\r\n[Rule1]\r\ntable=t\r\n", 1},
  };
  TempDir dir;
  for (const BadCase& c : cases) {
    const std::string path = dir.File("bad.vdp");
    ASSERT_TRUE(WriteFile(path, c.bytes));
    ProjectProperties props;
    RuleCollection rules;
    LoadProjectFile(path, false, props, rules);
    EXPECT_EQ(rules.Count(), c.rules) << c.what;
    // The text is not checked; the call shows that Describe copes with codes outside its tables
    // and with rules that have no keys.
    for (size_t i = 0; i < rules.Count(); ++i) rules.At(i).Describe();
  }

  // Missing sections and keys give the defaults of a stored rule.
  ASSERT_TRUE(WriteFile(dir.File("gap.vdp"), "[General]\nItems=3\n[Rule2]\ntable=b\nlevel=2\n"));
  ProjectProperties props;
  RuleCollection rules;
  LoadProjectFile(dir.File("gap.vdp"), false, props, rules);
  ASSERT_EQ(rules.Count(), 3u);
  // Rule1 has no section at all, yet it counts as enabled. Rule2 keeps its place as the second
  // rule, so gaps do not shift the numbering.
  EXPECT_EQ(rules.At(0).enabled, 1);
  EXPECT_EQ(rules.At(0).level, 0);
  EXPECT_EQ(rules.At(1).table, "b");
  EXPECT_EQ(rules.At(2).Describe(), "");
  EXPECT_TRUE(props.SameSaved(ProjectProperties()));
}

// Both targets are filled beforehand, so this shows that loading a path with no file resets them
// instead of leaving the earlier project in place.
TEST(ProjectFileTest, MissingFileGivesAnEmptyProject) {
  TempDir dir;
  ProjectProperties props;
  props.author = "before";
  RuleCollection rules;
  rules.Append(MakeRule(0, "x", 0));
  const LoadedProject p = LoadProjectFile(dir.File("nothing.vdp"), false, props, rules);
  EXPECT_FALSE(p.hasConnection);
  EXPECT_FALSE(p.connection != CONN_INFO());
  EXPECT_EQ(rules.Count(), 0u);
  EXPECT_EQ(props.author, "");
}

TEST(ProjectPropertiesTest, FormatsOutsideTheListInWindowAndConsole) {
  TempDir dir;
  const std::string path = dir.File("f.vdp");
  ASSERT_TRUE(WriteFile(path, "[General]\nFormat1=7\nFormat2=2\nAuthor=a\n"));
  CSysReg store(path);
  store.Section("General");
  ProjectProperties window;
  window.verifyFormat = 1;  // the format shown before the load
  // With false, the stored 7 is refused and the format held before, 1, stays; the valid 2 is taken
  // over. With true, as for the console object below, 7 is kept as read.
  window.Load(store, false);
  EXPECT_EQ(window.GetVerifyFormat(), 1);
  EXPECT_EQ(window.GetClearFormat(), 2);
  EXPECT_EQ(window.author, "a");
  ProjectProperties console;
  console.Load(store, true);
  EXPECT_EQ(console.GetVerifyFormat(), 7);

  // The last reports live only in memory.
  window.SetLastVerifyReport("/r/v-2026.html");
  // Argument 1 asks for the last report made, argument 0 for the configured path, which is empty
  // because the file has no VerifyReport line.
  EXPECT_EQ(window.GetVerifyReport(1), "/r/v-2026.html");
  EXPECT_EQ(window.GetVerifyReport(0), "");
}

TEST(ProjectPropertiesTest, MaxReportRowsIsSavedAndLoaded) {
  TempDir dir;
  struct Case {
    const char* stored;  // the General line, or "" for none
    int32_t loaded;
  };
  // Zero is a valid stored value and is kept, while a negative number or a word falls back to
  // 1000, the same as a missing line.
  const std::vector<Case> cases = {
      {"", 1000}, {"MaxReportRows=25\n", 25}, {"MaxReportRows=0\n", 0},
      {"MaxReportRows=-4\n", 1000}, {"MaxReportRows=many\n", 1000},
      {"MaxReportRows=100000000\n", 100000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string path = dir.File("m.vdp");
    ASSERT_TRUE(WriteFile(path, std::string("[General]\nItems=0\n") + c.stored));
    ProjectProperties props;
    RuleCollection rules;
    LoadProjectFile(path, true, props, rules);
    EXPECT_EQ(props.maxReportRows, c.loaded);
  }
  // Saved and read back; a change is a change of the saved values.
  ProjectProperties props;
  EXPECT_EQ(props.maxReportRows, 1000);
  props.maxReportRows = 7;
  RuleCollection rules;
  const std::string path = dir.File("saved.vdp");
  ASSERT_TRUE(SaveProjectFile(path, {nullptr, &props, &rules}, false, nullptr));
  EXPECT_NE(ReadFile(path).find("\nMaxReportRows=7\n"), std::string::npos);
  ProjectProperties back;
  LoadProjectFile(path, false, back, rules);
  EXPECT_EQ(back.maxReportRows, 7);
  EXPECT_TRUE(back.SameSaved(props));
  back.maxReportRows = 0;
  // 0 against 7 must count as a difference, or a changed row limit would look like an unchanged
  // project.
  EXPECT_FALSE(back.SameSaved(props));
}

TEST(ProjectFileTest, BackupKeepsThePreviousVersion) {
  TempDir dir;
  const std::string path = dir.File("p.vdp");
  Project p = Sample();
  // A backup is asked for, but there is no earlier file to keep, so none may appear and the save
  // must still succeed.
  ASSERT_TRUE(SaveProjectFile(path, {nullptr, &p.props, &p.rules}, true, nullptr));
  EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
  const std::string first = ReadFile(path);
  p.props.author = "second";
  ASSERT_TRUE(SaveProjectFile(path, {nullptr, &p.props, &p.rules}, true, nullptr));
  EXPECT_EQ(ReadFile(path + ".bak"), first);
  const std::string second = ReadFile(path);
  p.props.author = "third";
  ASSERT_TRUE(SaveProjectFile(path, {nullptr, &p.props, &p.rules}, true, nullptr));
  // The backup now holds the second version, not the first: each save replaces the one before it.
  EXPECT_EQ(ReadFile(path + ".bak"), second);
  // Exactly one backup, and no temporary files left behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  // The two files are p.vdp and p.vdp.bak; a forgotten temporary file would make it three.
  EXPECT_EQ(files, 2);
}

TEST(ProjectFileTest, FailedSaveLeavesTheOldFileAndSaysWhy) {
  TempDir dir;
  Project p = Sample();
  // A target whose folder is a regular file fails for root too.
  ASSERT_TRUE(WriteFile(dir.File("plain"), "x"));
  std::string error;
  EXPECT_FALSE(SaveProjectFile(dir.File("plain/p.vdp"), {nullptr, &p.props, &p.rules}, true, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(SaveProjectFile(dir.File("no/such/folder/p.vdp"), {nullptr, &p.props, &p.rules}, true, &error));
  EXPECT_NE(error.find("no/such/folder/p.vdp"), std::string::npos) << error;

  // A backup that cannot be made is logged; the save itself goes on.
  const std::string path = dir.File("p.vdp");
  ASSERT_TRUE(SaveProjectFile(path, {nullptr, &p.props, &p.rules}, false, nullptr));
  // A non-empty folder in the backup's place can be neither replaced by a file nor removed by a
  // plain delete, so the backup step has to fail.
  std::filesystem::create_directory(path + ".bak");
  ASSERT_TRUE(WriteFile(path + ".bak/inside", "keeps the folder non-empty"));
  p.props.author = "changed";
  EXPECT_TRUE(SaveProjectFile(path, {nullptr, &p.props, &p.rules}, true, &error)) << error;
  EXPECT_NE(ReadFile(path).find("Author=changed"), std::string::npos);
  // The failure shows up in the log alone, since the save returns true. Looking at the last rows
  // keeps older entries from satisfying the check.
  EXPECT_NE(theLog.GetLastRows(5).find("Backup project"), std::string::npos);
}

// Limits the size of files this process may write (EFBIG instead of the
// signal), for as long as it lives. Fails for root too.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is set, because a write beyond the limit would
  // otherwise end the process. Only the soft limit is lowered; with the hard limit unchanged, the
  // destructor may raise it again without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the constructor in reverse: the limit goes first, so there is no moment when it applies
  // while the signal has its old effect.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST(ProjectFileTest, WriteFailureLeavesTheOldFileUntouched) {
  TempDir dir;
  const std::string path = dir.File("p.vdp");
  Project p = Sample();
  ASSERT_TRUE(SaveProjectFile(path, {nullptr, &p.props, &p.rules}, false, nullptr));
  const std::string old = ReadFile(path);
  // At 64 KiB this text alone exceeds the 16 KiB limit, whereas the sample's old file is small
  // enough for its backup to be written under the same limit.
  p.props.description = std::string(64 * 1024, 'd');
  std::string error;
  {
    // The block ends the limit right after the save, so the checks and the test's own output run
    // without it.
    FileSizeLimit limit(16 * 1024);
    EXPECT_FALSE(SaveProjectFile(path, {nullptr, &p.props, &p.rules}, true, &error));
  }
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(ReadFile(path + ".bak"), old);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2) << "no temporary file is left behind";
}

TEST(DatabasePathTest, RelativePathsResolveAgainstTheProjectFolder) {
  // Only the path value changes: the key keeps its spelling and other entries their place. Dot
  // parts are folded, so ../data/shop.db seen from /p becomes /data/shop.db. Absolute and empty
  // paths, and strings without a Database entry, stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"Database=shop.db", "Database=/p/shop.db"},
      {"Database=../data/shop.db;ReadOnly=1", "Database=/data/shop.db;ReadOnly=1"},
      {"database=./sub/c.db", "database=/p/sub/c.db"},
      {"ReadOnly=1;Database=x.db", "ReadOnly=1;Database=/p/x.db"},
      {"Database=/abs/shop.db", "Database=/abs/shop.db"},
      {"Database=", "Database="},
      {"DSN=pg;UID=u", "DSN=pg;UID=u"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    CONN_INFO c;
    c.connectionString = in;
    EXPECT_EQ(c.ResolvedAgainst("/p").connectionString, out) << in;
  }
  CONN_INFO odbc;
  // With dsType 1, Database is not treated as a file path, so the string passes through untouched.
  odbc.dsType = 1;
  odbc.connectionString = "Database=x.db";
  EXPECT_EQ(odbc.ResolvedAgainst("/p").connectionString, "Database=x.db");
  CONN_INFO none;
  none.connectionString = "Database=x.db";
  // Without a project folder there is nothing to resolve against, and the path stays relative.
  EXPECT_EQ(none.ResolvedAgainst("").connectionString, "Database=x.db");
}

}  // namespace
