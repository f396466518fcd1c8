// veldra-match, the pattern tester, run as a program: its output form is
// fixed because other programs drive it.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Quotes a word for the shell that std::system starts. Nothing is special between single quotes
// except the quote itself, so each one closes the string, adds an escaped quote and reopens it:
// a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the program with its three streams tied to files in a fresh directory. Standard input is
// redirected even when empty, so a run without subjects sees the end of input instead of waiting.
ToolRun Tool(const std::vector<std::string>& args, const std::string& input = "") {
  TempDir dir;
  WriteFile(dir.File("in"), input);
  std::string cmd = Quote(testenv::BinaryDir() + "/bin/veldra-match");
  for (const std::string& a : args) cmd += " " + Quote(a);
  cmd += " <" + Quote(dir.File("in")) + " >" + Quote(dir.File("out")) + " 2>" + Quote(dir.File("err"));
  ToolRun r;
  const int raw = std::system(cmd.c_str());
  // The wait status has to be decoded; -1 stands for a run that did not exit normally.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(dir.File("out"));
  r.err = ReadFile(dir.File("err"));
  return r;
}

TEST(MatchTool, SubjectsAsArguments) {
  const ToolRun r = Tool({"^\\d{5}$", "12345", "1234", ""});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1\t12345\n0\t1234\n0\t\n");
  EXPECT_EQ(r.err, "");
}

TEST(MatchTool, SubjectsFromStandardInput) {
  const ToolRun r = Tool({"b"}, "abc\nxyz\n\nb");  // the last line has no line feed
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1\tabc\n0\txyz\n0\t\n1\tb\n");
  // Empty input holds no line at all, unlike the empty third line above, which is a subject.
  EXPECT_EQ(Tool({"b"}, "").out, "");
}

// Standard input is read in large blocks: lines that straddle two blocks,
// a line longer than a block, empty lines and a last line without a line
// feed each come out whole, once, in order.
TEST(MatchTool, LinesAcrossReadBlocks) {
  std::string input, expected;
  for (int i = 0; i < 60000; ++i) {
    const std::string line = (i % 7 == 0) ? std::string() : std::string(static_cast<size_t>(i % 53), 'a') + "b";
    input += line + "\n";
    expected += (line.empty() ? "0\t" : "1\t") + line + "\n";
  }
  const std::string huge = std::string(3u << 20, 'x') + "b";
  input += huge + "\n";
  expected += "1\t" + huge + "\n";
  input += "ab\rb";  // a CR stays part of the subject
  expected += "1\tab\rb\n";
  const ToolRun r = Tool({"b"}, input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), expected.size());
  EXPECT_TRUE(r.out == expected);
  EXPECT_EQ(r.err, "");
}

TEST(MatchTool, GroupsWithDashForNoPart) {
  const ToolRun r = Tool({"-g", "(a)|(b)", "b", "x"});
  EXPECT_EQ(r.status, 0);
  // The columns are answer, subject, then groups 0 to 2; without a match every group shows a dash.
  EXPECT_EQ(r.out, "1\tb\tb\t-\tb\n0\tx\t-\t-\t-\n");
  // An empty group prints nothing after its tab, which keeps it distinct from the dash.
  EXPECT_EQ(Tool({"-g", "a*", "bc"}).out, "1\tbc\t\n");  // group 0 is empty
}

TEST(MatchTool, OptionsAndErrors) {
  const ToolRun help = Tool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: veldra-match [-g] [--] PATTERN [SUBJECT ...]"), std::string::npos);
  // After "--" the "-a" is the pattern, not an option.
  EXPECT_EQ(Tool({"--", "-a", "x-a"}).out, "1\tx-a\n");
  EXPECT_EQ(Tool({}).status, 2);
  EXPECT_EQ(Tool({"-x", "a"}).status, 2);
}

// Reaching a limit is still a normal run with status 0 and the usual output line; only standard
// error carries the reason.
TEST(MatchTool, LimitsSayNoMatchAndTellWhy) {
  const ToolRun r = Tool({"(?R)", "a"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0\ta\n");
  EXPECT_NE(r.err.find("recursion limit"), std::string::npos);
  const ToolRun deep = Tool({std::string(1000, '('), "a"});
  EXPECT_EQ(deep.out, "0\ta\n");
  EXPECT_NE(deep.err.find("nesting limit"), std::string::npos);
}

}  // namespace
