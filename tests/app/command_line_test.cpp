#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/console_output.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// Replaces every `mark` in `text` by `by`.
std::string Replace(std::string text, const std::string& mark, const std::string& by) {
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
    text.replace(at, mark.size(), by);
  return text;
}

// "$D": a folder with a blank in its name; "$P": one without.
std::string g_blank_dir, g_plain_dir;
std::string Expand(const std::string& text, const std::string&) {
  return Replace(Replace(text, "$D", g_blank_dir), "$P", g_plain_dir);
}

struct Result {
  CommandLine cmd;
  std::string console;
  std::vector<std::string> boxes;
};

Result Read(const std::string& line) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  ConsoleOutput console(out);
  ScriptedUi ui;
  Result r;
  r.cmd = ReadCommandLine(line, console, ui);
  std::fclose(out);
  r.console.assign(buffer, size);
  std::free(buffer);
  for (const auto& m : ui.messages) {
    EXPECT_EQ(m.caption, "Warning!");
    EXPECT_EQ(m.icon, MsgIcon::kError);
    r.boxes.push_back(m.text);
  }
  return r;
}

std::string Msg(const std::string& token) {
  return "Unrecognized parameter or project file not found [" + token + "]";
}

TEST(CommandLineTest, Cases) {
  TempDir tmp;
  const std::string dir = tmp.File("with blank");
  g_blank_dir = dir;
  g_plain_dir = tmp.File("plain");
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "' '" + g_plain_dir + "'").c_str()), 0);
  ASSERT_TRUE(WriteFile(dir + "/my project.vdp", "[General]\n"));
  ASSERT_TRUE(WriteFile(dir + "/a.vdp", ""));
  ASSERT_TRUE(WriteFile(g_plain_dir + "/a.vdp", ""));
  ASSERT_TRUE(WriteFile(g_plain_dir + "/b.vdp", ""));

  struct Case {
    const char* line;
    const char* flags;  // the switches set, in the order c q r v
    const char* start;
    const char* console;                 // written to the console
    std::vector<std::string> boxes;      // message boxes
    const char* missing = "";            // the path that names no file
  };
  const Case cases[] = {
      {"", "", "", "", {}},
      // The whole line names a file: an unquoted path with blanks.
      {"$D/my project.vdp", "", "$D/my project.vdp", "", {}},
      {"-c -r -v \"$D/my project.vdp\"", "crv", "$D/my project.vdp", "", {}},
      {"/c /q", "cq", "", "", {}},
      {"-c    -v", "cv", "", "", {}},
      // Unknown and upper-case switches are ignored without a message.
      {"-x -C -V /R", "", "", "", {}},
      // Three characters are a path, not a switch.
      {"-cv", "", "", "", {Msg("-cv")}, "-cv"},
      // Where the message goes depends on the console switch read so far.
      {"-c $P/missing.vdp", "c", "", "[console]$P/missing.vdp", {}, "$P/missing.vdp"},
      {"$P/missing.vdp -c", "c", "", "", {Msg("$P/missing.vdp")}, "$P/missing.vdp"},
      // A quote at one end only is stripped before the existence test.
      {"-v \"$P/a.vdp", "v", "$P/a.vdp", "", {}},
      {"-v $P/a.vdp\"", "v", "$P/a.vdp", "", {}},
      // ... and a quote opened there runs to the end of the line.
      {"$P/a.vdp\" -v", "", "", "", {Msg("$P/a.vdp\" -v")}, "$P/a.vdp\" -v"},
      // A quote at one end of a path with blanks keeps the rest in one token.
      {"-v \"$D/a.vdp", "v", "$D/a.vdp", "", {}},
      // The message shows the token as read, quotes included.
      {"\"$D/nope.vdp\"", "", "", "", {Msg("\"$D/nope.vdp\"")}, "$D/nope.vdp"},
      // Trailing blanks add no token: reported once.
      {"-c $P/gone.vdp   ", "c", "", "[console]$P/gone.vdp", {}, "$P/gone.vdp"},
      // A later project replaces an earlier one.
      {"$P/a.vdp $P/b.vdp", "", "$P/b.vdp", "", {}},
      {"-c $P/b.vdp \"$D/my project.vdp\" $P/a.vdp", "c", "$P/a.vdp", "", {}},
      // A missing project stays known beside an existing one, in either order.
      {"-c $P/gone.vdp $P/a.vdp", "c", "$P/a.vdp", "[console]$P/gone.vdp", {}, "$P/gone.vdp"},
      {"-c $P/a.vdp $P/gone.vdp", "c", "$P/a.vdp", "[console]$P/gone.vdp", {}, "$P/gone.vdp"},
      // A quote in the middle keeps the blank inside the token.
      {"-c a\"b c\"d", "c", "", "[console]a\"b c\"d", {}, "a\"b c\"d"},
      // A folder is not a project file.
      {"-c $P", "c", "", "[console]$P", {}, "$P"},
      // Long options are options, never paths.
      {"--help", "", "", "", {}},
      {"--version -c", "c", "", "", {}},
      {"--bogus", "", "", "", {Msg("--bogus")}},
      {"-c --bogus \"--worse\"", "c", "", "[console]--bogus[console]\"--worse\"", {}},
      {"--", "", "", "", {}},
  };
  for (const Case& c : cases) {
    const std::string line = Expand(c.line, dir);
    const Result r = Read(line);
    std::string flags;
    if (r.cmd.consoleMode) flags += 'c';
    if (r.cmd.quit) flags += 'q';
    if (r.cmd.clearing) flags += 'r';
    if (r.cmd.verification) flags += 'v';
    EXPECT_EQ(flags, c.flags) << line;
    EXPECT_EQ(r.cmd.startProject, Expand(c.start, dir)) << line;
    EXPECT_EQ(r.cmd.missingProject, Expand(c.missing, dir)) << line;
    std::string console_want;
    std::string spec = Expand(c.console, dir);
    for (size_t at = 0; (at = spec.find("[console]")) != std::string::npos;) {
      spec.erase(at, 9);
      size_t next = spec.find("[console]");
      console_want += Msg(spec.substr(at, next == std::string::npos ? std::string::npos : next - at)) + "\n";
      spec.erase(at, next == std::string::npos ? std::string::npos : next - at);
    }
    EXPECT_EQ(r.console, console_want) << line;
    std::vector<std::string> boxes;
    for (const std::string& b : c.boxes) boxes.push_back(Expand(b, dir));
    EXPECT_EQ(r.boxes, boxes) << line;
  }
  EXPECT_TRUE(Read("--help").cmd.help);
  EXPECT_TRUE(Read("-c --version").cmd.version);
}

TEST(CommandLineTest, CheckAndProjectReportOptions) {
  TempDir tmp;
  const std::string project = tmp.File("p.vdp");
  ASSERT_TRUE(WriteFile(project, "[General]\n"));
  struct Case {
    std::string line;
    bool check;
    bool console;
    std::string report, start, console_text;
  };
  const Case cases[] = {
      {"--check " + project, true, true, "", project, ""},
      // --check makes the run a console job: a missing file is said there.
      {"--check " + tmp.File("gone.vdp"), true, true, "", "", Msg(tmp.File("gone.vdp")) + "\n"},
      {"-c --project-report out.html " + project, false, true, "out.html", project, ""},
      // Its value is never the project, even when it names an existing file.
      {"-c --project-report " + project, false, true, project, "", ""},
      {"-c --project-report \"my report.html\" " + project, false, true, "my report.html", project, ""},
      // Without its value at the end of the line.
      {"-c " + project + " --project-report", false, true, "", project, Msg("--project-report") + "\n"},
  };
  for (const Case& c : cases) {
    const Result r = Read(c.line);
    EXPECT_EQ(r.cmd.check, c.check) << c.line;
    EXPECT_EQ(r.cmd.consoleMode != 0, c.console) << c.line;
    EXPECT_EQ(r.cmd.projectReport, c.report) << c.line;
    EXPECT_EQ(r.cmd.startProject, c.start) << c.line;
    EXPECT_EQ(r.console, c.console_text) << c.line;
  }
}

TEST(CommandLineTest, SummaryAndJUnitOptionsTakeTheNextTokenAsTheirFile) {
  TempDir tmp;
  const std::string project = tmp.File("p.vdp");
  ASSERT_TRUE(WriteFile(project, "[General]\n"));
  struct Case {
    std::string line;
    std::string summary, junit, start, console_text;
  };
  const Case cases[] = {
      {"-c --summary s.json --junit j.xml " + project, "s.json", "j.xml", project, ""},
      {"-c --junit \"my run.xml\" " + project, "", "my run.xml", project, ""},
      // Its value is never the project, even when it names an existing file.
      {"-c --summary " + project, project, "", "", ""},
      {"-c " + project + " --junit", "", "", project, Msg("--junit") + "\n"},
      {"-c " + project + " --summary", "", "", project, Msg("--summary") + "\n"},
  };
  for (const Case& c : cases) {
    const Result r = Read(c.line);
    EXPECT_EQ(r.cmd.summaryFile, c.summary) << c.line;
    EXPECT_EQ(r.cmd.junitFile, c.junit) << c.line;
    EXPECT_EQ(r.cmd.startProject, c.start) << c.line;
    EXPECT_EQ(r.console, c.console_text) << c.line;
  }
}

// "--jobs N" takes the next token as its number of workers; anything but a
// number from 1 to 64 is said and leaves the setting to decide (0).
TEST(CommandLineTest, JobsTakeTheNextTokenAsTheirNumber) {
  TempDir tmp;
  const std::string project = tmp.File("p.vdp");
  ASSERT_TRUE(WriteFile(project, "[General]\n"));
  const std::string bad = "--jobs takes a number of workers from 1 to 64 [";
  struct Case {
    std::string line;
    int32_t jobs;
    std::string start, console_text;
  };
  const Case cases[] = {
      {"-c --jobs 4 " + project, 4, project, ""},
      {"-c --jobs 1 -v " + project, 1, project, ""},
      {"-c --jobs \"64\" " + project, 64, project, ""},
      {"-c " + project, 0, project, ""},
      {"-c --jobs 0 " + project, 0, project, bad + "0]\n"},
      {"-c --jobs 65 " + project, 0, project, bad + "65]\n"},
      {"-c --jobs -2 " + project, 0, project, bad + "-2]\n"},
      {"-c --jobs 99999999999 " + project, 0, project, bad + "99999999999]\n"},
      // The token after "--jobs" is its value, never the project.
      {"-c --jobs " + project, 0, "", bad + project + "]\n"},
      {"-c " + project + " --jobs", 0, project, bad + "--jobs]\n"},
  };
  for (const Case& c : cases) {
    const Result r = Read(c.line);
    EXPECT_EQ(r.cmd.jobs, c.jobs) << c.line;
    EXPECT_EQ(r.cmd.startProject, c.start) << c.line;
    EXPECT_EQ(r.console, c.console_text) << c.line;
  }
  // Without console mode the message is a box.
  const Result box = Read("--jobs x");
  EXPECT_EQ(box.boxes, std::vector<std::string>{bad + "x]"});
}

TEST(CommandLineTest, JoinAndTexts) {
  EXPECT_EQ(JoinArguments({}), "");
  EXPECT_EQ(JoinArguments({"-c", "my", "project.vdp"}), "-c my project.vdp");
  const std::string usage = UsageText();
  for (const char* part : {"-c", "-q", "-r", "-v", "PROJECT.vdp", "--help", "--version", "--check", "--project-report", "--summary", "--junit", "--jobs N", "veldra.ini", "veldra.log"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  EXPECT_EQ(VersionText().rfind("veldra ", 0), 0u);
}

}  // namespace

namespace {

TEST(CommandLineTest, ShellSplitArgumentsKeepAQuotedPathWhole) {
  TempDir tmp;
  const std::string project = tmp.File("nightly shop.vdp");
  ASSERT_TRUE(WriteFile(project, "[General]\n"));
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  ConsoleOutput console(out);
  ScriptedUi ui;
  // veldra -c -r -v "…/nightly shop.vdp": the shell gives the path as one
  // argument, blank included.
  const CommandLine cmd = ReadCommandLine({"-c", "-r", "-v", project}, console, ui);
  EXPECT_EQ(cmd.consoleMode, 1);
  EXPECT_EQ(cmd.clearing, 1);
  EXPECT_EQ(cmd.verification, 1);
  EXPECT_EQ(cmd.startProject, project);
  // A missing file is still reported with the argument as given.
  const CommandLine missing = ReadCommandLine({"-c", tmp.File("no such.vdp")}, console, ui);
  EXPECT_EQ(missing.startProject, "");
  EXPECT_EQ(missing.missingProject, tmp.File("no such.vdp"));
  std::fclose(out);
  const std::string printed(buffer, size);
  std::free(buffer);
  EXPECT_EQ(printed, "Unrecognized parameter or project file not found [" + tmp.File("no such.vdp") + "]\n");
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
