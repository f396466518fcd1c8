/*
 * Tests the log, the settings store, the HTML writer, the date and time helpers and the console
 * messages. The log and settings tests work on real files in a TempDir of their own and mostly
 * read them back with ReadFile, so they check what reached the disk and not just what the object
 * remembers. The two classes meet both ways: a log takes its path and level from a Settings
 * object, and a Settings object reports load trouble to the log given to SetProfileName. The
 * global theLog is used only in the crash test, inside the child process that dies.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <sstream>

#include "common/html.h"
#include "common/log.h"
#include "common/settings.h"
#include "common/sysreg.h"
#include "common/time_counter.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

TEST(LogTest, EntriesAreOneLineEachAndLastRowsKeepOrder) {
  TempDir dir;
  CLog log;
  log.SetFilePath(dir.File("sub/veldra.log"));
  log.Bug("first", "ctx", "src", 12);
  // A line feed or tab in the text would split the entry or shift its fields, so both must come
  // out as blanks. The null context and source leave empty fields, and no ":0" is printed for the
  // line.
  log.Bug("multi\nline\ttext", nullptr, nullptr, 0);
  for (int i = 0; i < 10; ++i) log.Bug(("row " + std::to_string(i)).c_str());
  const std::string all = ReadFile(dir.File("sub/veldra.log"));
  EXPECT_NE(all.find("\tfirst\tctx\tsrc:12\n"), std::string::npos);
  EXPECT_NE(all.find("\tmulti line text\t\t\n"), std::string::npos);
  struct stat st{};
  ASSERT_EQ(::stat(dir.File("sub/veldra.log").c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone,
  // since log entries can quote the user's data.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string last = log.GetLastRows(3);
  // Rows 0 to 9 were written last, so three rows are 7, 8 and 9, each still ending in its line
  // feed.
  EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 3);
  EXPECT_LT(last.find("row 7"), last.find("row 9"));
  EXPECT_EQ(last.find("row 6"), std::string::npos);

  ScriptedUi ui;
  log.ViewLog(ui);
  ASSERT_EQ(ui.texts.size(), 1u);
  // The oldest entry must be in the single text shown, so the viewer gets more than the last few
  // rows.
  EXPECT_NE(ui.texts[0].find("first"), std::string::npos);

  log.TruncateLog(0, 0);
  EXPECT_EQ(ReadFile(dir.File("sub/veldra.log")), "");
}

TEST(LogTest, UnwritableFileKeepsEntriesInMemory) {
  TempDir dir;
  // A regular file stands where the path needs a folder. That fails for every user, root included,
  // which a test built on permission bits could not promise.
  WriteFile(dir.File("file"), "x");
  CLog log;
  log.SetFilePath(dir.File("file/cannot/be/here.log"));
  log.Bug("kept");
  EXPECT_NE(log.GetLastRows().find("kept"), std::string::npos);
}

TEST(LogTest, BeginFollowsTheSettings) {
  TempDir dir;
  Settings settings;
  settings.setStr("LogFilePath", dir.File("custom.log"));
  settings.setInt("LogLevel", 1);
  CLog log;
  log.Begin(8, nullptr, &settings, "/usr/bin/veldra");
  EXPECT_EQ(log.FilePath(), dir.File("custom.log"));
  EXPECT_EQ(log.Level(), 1);
  // The start entry is already in the configured file, so Begin has to apply the path before it
  // writes anything.
  EXPECT_NE(ReadFile(dir.File("custom.log")).find("Started, version " + CLog::Version()),
            std::string::npos);
}

TEST(LogTest, CrashRecordIsWrittenBeforeTheProcessDies) {
  TempDir dir;
  const std::string path = dir.File("crash.log");
  // The block runs in a child process, so the raised signal and the installed handlers do not
  // touch the test runner. Only the file outlives the child. KilledBySignal also requires that the
  // handler lets the signal end the process instead of turning it into a normal exit.
  EXPECT_EXIT(
      {
        theLog.SetFilePath(path);
        theLog.InstallCrashHandlers();
        std::raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_NE(ReadFile(path).find("CRASH\tthe program received signal 11"), std::string::npos);
}

TEST(SettingsTest, DefaultsPersistenceAndDamage) {
  TempDir dir;
  CLog log;
  log.SetFilePath(dir.File("log"));
  const std::string file = dir.File("cfg/veldra.ini");
  {
    // This object ends with the block, so the next one can know the changed values only from the
    // file.
    Settings s;
    s.SetFilePath(file);
    s.SetProfileName(8, "/usr/bin/veldra", &log);
    s.Add("Width", Settings::kInteger, 0, "60");
    s.Add("Name", Settings::kString, 0, "dflt");
    EXPECT_FALSE(s.LoadData());  // missing file: defaults, and a log entry
    EXPECT_EQ(s.getInt("Width"), 60);
    EXPECT_EQ(s.getStr("Name"), "dflt");
    EXPECT_EQ(s.getInt("LogLevel"), 0);
    s.setInt("Width", 99);
    // The value holds both a line break and an equals sign, which the file uses as its own
    // separators; it must be stored so that loading gives back exactly this text.
    s.setStr("Name", "line\nbreak = ok");
    ASSERT_TRUE(s.SaveData());
  }
  EXPECT_NE(ReadFile(dir.File("log")).find("Settings file not found"), std::string::npos);
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    Settings s;
    s.SetFilePath(file);
    s.Add("Width", Settings::kInteger, 0, "60");
    s.Add("Name", Settings::kString, 0, "dflt");
    EXPECT_TRUE(s.LoadData());
    EXPECT_EQ(s.getInt("Width"), 99);
    EXPECT_EQ(s.getStr("Name"), "line\nbreak = ok");
  }
  // A damaged file: what can be read is used, the rest keeps its default.
  WriteFile(file, std::string("[Settings]\nWidth=abc\n\x01\x02garbage\nName=kept\n"));
  Settings s;
  s.SetFilePath(file);
  s.SetProfileName(8, "", &log);
  s.Add("Width", Settings::kInteger, 0, "60");
  s.Add("Name", Settings::kString, 0, "dflt");
  // False does not mean that nothing was loaded: "abc" is no integer, so Width stays at 60, while
  // Name is read although it follows the garbage line.
  EXPECT_FALSE(s.LoadData());
  EXPECT_EQ(s.getInt("Width"), 60);
  EXPECT_EQ(s.getStr("Name"), "kept");
  EXPECT_NE(ReadFile(dir.File("log")).find("Settings file is damaged"), std::string::npos);
  // Unregistered keys read as empty and are logged once.
  EXPECT_EQ(s.getInt("NoSuchKey"), 0);
  EXPECT_EQ(s.getStr("NoSuchKey"), "");
  const std::string text = ReadFile(dir.File("log"));
  // A second entry, from the getStr call after the getInt one, would move rfind past find.
  EXPECT_EQ(text.find("Unregistered setting"), text.rfind("Unregistered setting"));
}

TEST(HtmlTest, MarkupAndEscape) {
  std::ostringstream out;
  HTML html;
  html.Open(out);
  html.Head("a<b", nullptr, 1);
  html.Table(1, 1, "border=1");
  html.TableRow(1, 0, "bgcolor=#e6e6e6");
  // This attribute text brings its own leading blank, while those for Table and TableRow come
  // without one; the tags expected below have a single blank either way.
  html.TableElem(1, " width=40%");
  html.BoldOn();
  // Text does not escape by itself, or the ampersands made here would be escaped again. Head does
  // escape its title, as "a<b" shows.
  html.Text(HTML::Escape("<script>&\"'"));
  html.BoldOff();
  html.TableElem(0, nullptr);
  html.TableRow(0, 0, nullptr);
  html.Table(0, 1, nullptr);
  html.Close(1);
  const std::string s = out.str();
  EXPECT_NE(s.find("<title>a&lt;b</title>"), std::string::npos);
  EXPECT_NE(s.find("<table border=1>"), std::string::npos);
  EXPECT_NE(s.find("<tr bgcolor=#e6e6e6><td width=40%><b>&lt;script&gt;&amp;&quot;&#39;</b></td></tr>"),
            std::string::npos);
  EXPECT_NE(s.find("</table>\n</body>\n</html>\n"), std::string::npos);
}

TEST(TimeTest, MacrosMakeFileNamesAndRatesAreSane) {
  const std::string name = DateAndTimeMacros("/r/report_$DATE$_$TIME$.html");
  EXPECT_EQ(name.find("$"), std::string::npos);
  EXPECT_EQ(name.find(':'), std::string::npos);
  EXPECT_EQ(std::count(name.begin(), name.end(), '/'), 2);
  // Only the length of the sample matters: date and time have a fixed width, so the result is
  // equally long at any moment.
  EXPECT_EQ(name.size(), std::string("/r/report_2026-12-18_11-54-37.html").size());

  TimeCounter t;
  t.Start();
  t.Stop();
  // Starting from -1 makes the check fail if PerSecond leaves the output alone. Start and Stop are
  // almost together, so the rate must stay positive even for a tiny interval.
  double rate = -1;
  t.PerSecond(1000, &rate);
  EXPECT_GT(rate, 0);
  const double first = t.Seconds();
  EXPECT_EQ(first, t.Seconds());  // stopped: the reading stays
}

}  // namespace

#include "common/console_ui.h"

namespace {

TEST(ConsoleUiTest, MessagesGoToStandardErrorAndNeverWait) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ConsoleUi ui(out, err);
  EXPECT_EQ(ui.Message("bad\r\nstatement", "Error", MsgIcon::kError, MsgButtons::kOk), MsgAnswer::kOk);
  // No input is supplied, so the answer to a question is fixed at yes, and a file choice is
  // refused below.
  EXPECT_EQ(ui.Message("Save?", "Veldra", MsgIcon::kQuestion, MsgButtons::kYesNoCancel), MsgAnswer::kYes);
  std::string path;
  EXPECT_FALSE(ui.PickOpenFile("t", "*", path));
  // A stream that was just written must be repositioned before it is read; rewind also flushes
  // what is still buffered.
  std::rewind(err);
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, err);
  EXPECT_EQ(std::string(buf, n), "Error: bad\nstatement\nVeldra: Save?\n");
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
