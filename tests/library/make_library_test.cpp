// The build tool that makes the value library from its text sources.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/file_source.h"
#include "library/library_stamp.h"
#include "library/sqlite_fixture.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

using Strings = std::vector<std::string>;

// A status of -1 means that the command could not be started or that its shell did not exit
// normally.
struct Made {
  int status = -1;
  std::string output;  // standard output and error together
};

// Wraps an argument for the shell. A single quote inside closes the quoting, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the tool through the shell with the output file first, then one argument for each table in
// the form Table=file or Table:KeyColumn=file.
Made MakeLibrary(const std::string& out, const Strings& tables) {
  std::string command = Quoted(testenv::BinaryDir() + "/data/veldra_make_library") + " " + Quoted(out);
  for (const std::string& t : tables) command += " " + Quoted(t);
  Made made;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return made;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) made.output += buffer;
  // Closing waits for the command to end, so it comes after the output has been read to its end.
  // The result is a wait status, from which the exit code must be extracted.
  const int raw = pclose(pipe);
  made.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return made;
}

// A keyed table needs its key present and distinct; a failed build leaves
// no file behind, not even a half-written one.
TEST(MakeLibraryTest, KeyedTablesRefuseEmptyAndRepeatedKeys) {
  TempDir dir;
  // Bob's Code is empty, which is allowed as long as Code is not the key, so this file serves both
  // successful cases.
  WriteFile(dir.File("good.tsv"), "Name\tCode\nAnna\tA\nBob\t\n");
  WriteFile(dir.File("repeated.tsv"), "Name\nAnna\nBob\nAnna\n");
  WriteFile(dir.File("empty.tsv"), "Name\nAnna\n\n");
  WriteFile(dir.File("short.tsv"), "Name\tCode\nAnna\n");
  struct Case {
    const char* what;
    Strings tables;
    const char* message;  // "" for a build that succeeds
  } cases[] = {
      {"keyed", {"T:Name=" + dir.File("good.tsv")}, ""},
      {"an empty field of a column that is no key", {"T=" + dir.File("good.tsv")}, ""},
      {"a repeated key", {"T:Name=" + dir.File("repeated.tsv")}, "repeated.tsv:4: UNIQUE"},
      {"an empty key", {"T:Name=" + dir.File("empty.tsv")}, "empty.tsv:3: NOT NULL"},
      {"no such key column", {"T:Nome=" + dir.File("good.tsv")}, "good.tsv:1: no column 'Nome'"},
      {"a bad key name", {"T:Na me=" + dir.File("good.tsv")}, "bad key column name 'Na me'"},
      {"a row short of fields", {"T=" + dir.File("short.tsv")}, "short.tsv:2: expected 2 fields, found 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir.File("lib.db");
    // The cases share one output name. Without this, the file left by a successful build would
    // make the later check for no file fail.
    std::filesystem::remove(out);
    const Made made = MakeLibrary(out, c.tables);
    if (*c.message == '\0') {
      EXPECT_EQ(made.status, 0) << made.output;
      EXPECT_TRUE(std::filesystem::exists(out));
    } else {
      EXPECT_EQ(made.status, 1);
      EXPECT_NE(made.output.find(c.message), std::string::npos) << made.output;
      EXPECT_FALSE(std::filesystem::exists(out));
      EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    }
  }
}

// The finished file is stamped, its keyed table reads in key order, and an
// empty field is NULL: the list leaves it out.
TEST(MakeLibraryTest, TheFileIsStampedAndReadsAsItsSources) {
  TempDir dir;
  WriteFile(dir.File("names.tsv"), "Name\tCode\nAnna\tA\nBob\t\nCarl\tC\n");
  const std::string out = dir.File("lib.db");
  // The same source goes in once with a key and once without, to show that both kinds of table
  // read alike.
  const Made made = MakeLibrary(out, {"Names:Name=" + dir.File("names.tsv"), "Plain=" + dir.File("names.tsv")});
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string content = ReadFile(out);
  EXPECT_TRUE(library_stamp::IsStamped(content));
  EXPECT_TRUE(library_stamp::StampHolds(content));
  FileSource source;
  ASSERT_EQ(source.Open(out, 1), 1) << source.errorText;
  for (const char* table : {"Names", "Plain"}) {
    SCOPED_TRACE(table);
    Strings list;
    EXPECT_EQ(source.LoadDistinct(table, "Name", "", list), 0);
    // Bob stays in the names although his Code is empty; only the list of codes below is shorter,
    // with two values for three rows.
    EXPECT_EQ(list, (Strings{"Anna", "Bob", "Carl"}));
    EXPECT_EQ(source.LoadDistinct(table, "Code", "", list), 0);
    EXPECT_EQ(list, (Strings{"A", "C"}));
  }
}

}  // namespace
