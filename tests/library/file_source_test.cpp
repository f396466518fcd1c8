#include "library/file_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/library_file.h"
#include "library/sqlite_fixture.h"
#include "support/temp_dir.h"

namespace {

using Strings = std::vector<std::string>;

// A path containing a semicolon is wrapped in braces, so its ReadOnly=0 stays part of the file
// name and the real ReadOnly=1 follows it. An empty where text adds no "and" to the statement.
TEST(FileSourceTest, ConnectionStringAndStatementText) {
  EXPECT_EQ(FileSource::ConnectionString("/lib/values.db", 1), "Database=/lib/values.db;ReadOnly=1");
  EXPECT_EQ(FileSource::ConnectionString("/lib/values.db", 0), "Database=/lib/values.db");
  // A path cannot add attributes of its own.
  EXPECT_EQ(FileSource::ConnectionString("/a;ReadOnly=0/v.db", 1),
            "Database={/a;ReadOnly=0/v.db};ReadOnly=1");
  EXPECT_EQ(FileSource::DistinctStatement("Countries", "Name", ""),
            "select distinct Name from Countries where Name is not null");
  EXPECT_EQ(FileSource::DistinctStatement("Countries", "Name", "Code2<>''"),
            "select distinct Name from Countries where Name is not null and Code2<>''");
}

// One small file, read through every path of Query and LoadDistinct.
class FileSourceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("values.db");
    // The five rows hold one duplicate, one NULL name and one empty code, so each filter of the
    // statement has something to remove.
    SqliteExec(path_,
               "create table Countries (Name text, Code2 text);"
               "insert into Countries values ('Germany','DE'),('France','FR'),('Germany','DE'),"
               "(NULL,'XX'),('Nowhere','');"
               "create table Empty (Name text);");
    // The file has to exist before this point, as a read-only open does not create one. An
    // assertion is used because no test of this fixture makes sense without an open source.
    ASSERT_EQ(source_.Open(path_, 1), 1) << source_.errorText;
    EXPECT_EQ(source_.errorText, "");
  }

  TempDir dir_;
  std::string path_;
  FileSource source_;
};

TEST_F(FileSourceFileTest, DistinctValuesWithoutNulls) {
  Strings list{"stale"};
  EXPECT_EQ(source_.LoadDistinct("Countries", "Name", "", list), 0);
  // The statement has no order by, so the expected order is that in which SQLite first meets each
  // value. The second Germany and the NULL name are gone.
  EXPECT_EQ(list, (Strings{"Germany", "France", "Nowhere"}));

  // The extra condition drops Nowhere, whose code is empty. The list still holds the three earlier
  // names and must be replaced, not extended.
  EXPECT_EQ(source_.LoadDistinct("Countries", "Name", "Code2<>''", list), 0);
  EXPECT_EQ(list, (Strings{"Germany", "France"}));

  // A plain query reads a NULL as the empty text.
  EXPECT_EQ(source_.Query("select Name from Countries where Code2 = 'XX'", &list), 0);
  EXPECT_EQ(list, Strings{""});
}

TEST_F(FileSourceFileTest, NoRowIsAnEmptyListAndSuccess) {
  Strings list{"stale"};
  EXPECT_EQ(source_.LoadDistinct("Empty", "Name", "", list), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(source_.Query("select Name from Countries where 0", &list), 0);
  EXPECT_TRUE(list.empty());
  // A null list is allowed: the statement runs and its row is discarded.
  EXPECT_EQ(source_.Query("select count(*) from Countries", nullptr), 0);
}

TEST_F(FileSourceFileTest, MissingTableOrColumnFailsWithTheSessionsText) {
  struct Case {
    const char* table;
    const char* column;
    const char* where;
    const char* error_part;
  } cases[] = {
      {"NoSuchTable", "Name", "", "no such table"},
      {"Countries", "NoSuchColumn", "", "no such column"},
      {"Countries", "Name", "NoSuchColumn = 1", "no such column"},
      {"Countries", "Name", "syntax error here", "syntax error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column + " " + c.where);
    Strings list{"stale"};
    // Clearing the text makes each case prove its own message and not one left over from the case
    // before.
    source_.errorText.clear();
    EXPECT_EQ(source_.LoadDistinct(c.table, c.column, c.where, list), 1);
    EXPECT_TRUE(list.empty());
    EXPECT_NE(source_.errorText.find(c.error_part), std::string::npos) << source_.errorText;
  }
  // The source stays usable after a failure.
  Strings list;
  EXPECT_EQ(source_.LoadDistinct("Countries", "Code2", "", list), 0);
  // The codes are DE, FR, XX and the empty text. The duplicate DE is dropped, but an empty text is
  // not NULL and stays.
  EXPECT_EQ(list.size(), 4u);
}

TEST_F(FileSourceFileTest, ReadOnlyRefusesWritesAndLeavesTheFileAlone) {
  EXPECT_EQ(source_.Query("insert into Countries values ('Atlantis','AT')", nullptr), 1);
  EXPECT_NE(source_.errorText.find("readonly"), std::string::npos) << source_.errorText;
  EXPECT_EQ(source_.Query("drop table Countries", nullptr), 1);
  Strings list;
  EXPECT_EQ(source_.Query("select count(*) from Countries", &list), 0);
  // The count takes in the duplicate and the NULL name, so 5 means that neither the insert nor the
  // drop took effect.
  EXPECT_EQ(list, Strings{"5"});
}

TEST_F(FileSourceFileTest, AfterCloseEveryQueryFails) {
  source_.Close();
  Strings list{"stale"};
  EXPECT_EQ(source_.LoadDistinct("Countries", "Name", "", list), 1);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(source_.errorText.empty());
  source_.Close();  // twice is harmless
}

// The file is damaged after the open: the read breaks off in the middle of
// the list. That is a failure, not a shorter list.
TEST(FileSourceReadTest, AListThatBreaksOffIsAFailure) {
  TempDir dir;
  const std::string path = dir.File("lib_vld.db");
  std::string bytes = ReadFile(FindLibraryFile(ExecutableDir()));
  ASSERT_TRUE(WriteFile(path, bytes));
  FileSource source;
  ASSERT_EQ(source.Open(path, 1), 1) << source.errorText;

  // Overwrite pages in place (the open connection keeps the same file) and
  // bump the change counter so that SQLite drops what it has cached.
  bytes.replace(40000, 60000, 60000, 'A');
  // The change counter is a big-endian 32-bit number at offset 24 of the header, so offset 27 is
  // its lowest byte.
  bytes[27] = static_cast<char>(bytes[27] + 1);
  {
    // Opening for both input and output keeps the existing content instead of truncating it. The
    // enclosing block closes the stream, so the bytes are written out before the next read.
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  Strings list;
  EXPECT_EQ(source.LoadDistinct("FirstNames", "Name", "", list), 1);
  EXPECT_TRUE(list.empty()) << list.size() << " names";
  EXPECT_NE(source.errorText.find("malformed"), std::string::npos) << source.errorText;
}

// Folder names with the connection string's own characters still name the
// file, and the file still opens read-only.
TEST(FileSourceOpenTest, OddPathsOpenReadOnly) {
  TempDir dir;
  for (const char* folder : {"a;ReadOnly=0", "b {x}} y", "c=d", " e "}) {
    SCOPED_TRACE(folder);
    const std::string sub = dir.File(folder);
    std::filesystem::create_directory(sub);
    SqliteExec(sub + "/lib_vld.db", "create table T (Name text); insert into T values ('v');");
    FileSource source;
    ASSERT_EQ(source.Open(sub + "/lib_vld.db", 1), 1) << source.errorText;
    Strings list;
    EXPECT_EQ(source.LoadDistinct("T", "Name", "", list), 0);
    EXPECT_EQ(list, Strings{"v"});
    // The refused insert shows that the read-only attribute survived, even for the folder whose
    // name contains ReadOnly=0.
    EXPECT_EQ(source.Query("insert into T values ('w')", nullptr), 1);
  }
}

TEST(FileSourceOpenTest, FilesThatAreNoLibraryDoNotOpen) {
  TempDir dir;
  WriteFile(dir.File("garbage.db"), std::string(4096, 'x'));
  WriteFile(dir.File("empty.db"), "");
  WriteFile(dir.File("half.db"), "SQLite format 3");
  // The built library with pages overwritten: its catalog (page 1) still
  // reads, its lists do not. The build stamped it with a checksum, which
  // finds any changed byte, even one letter of a name that leaves every
  // structure sound. Without the stamp SQLite's structure check decides:
  // pages right after the catalog break the check itself ("malformed");
  // pages further in leave it running, and it reports what it found.
  const std::string built = ReadFile(FindLibraryFile(ExecutableDir()));
  ASSERT_GT(built.size(), 60000u);
  const size_t mary = built.find("Mary");
  ASSERT_NE(mary, std::string::npos);
  struct Damage {
    const char* file;
    size_t at;
    size_t length;
    char fill;
    bool stamped;
  } damages[] = {
      {"damaged.db", 4096, 40000, 'A', true},
      {"one_letter.db", mary, 1, 'N', true},
      {"damaged_unstamped.db", 4096, 40000, 'A', false},
      {"damaged_inside_unstamped.db", 20000, 40000, 'A', false},
  };
  for (const Damage& d : damages) {
    std::string content = built;
    content.replace(d.at, d.length, d.length, d.fill);
    if (!d.stamped) content.replace(68, 4, 4, '\0');  // the application id holds the stamp
    WriteFile(dir.File(d.file), content);
  }
  struct Case {
    std::string path;
    const char* error_part;
  } cases[] = {
      {dir.File("missing.db"), ""},
      {dir.File("garbage.db"), "not a database"},
      {dir.File("empty.db"), "no tables"},
      {dir.File("half.db"), ""},
      {dir.File("damaged.db"), "The file is damaged: its content differs from the checksum"},
      {dir.File("one_letter.db"), "The file is damaged: its content differs from the checksum"},
      {dir.File("damaged_unstamped.db"), "malformed"},
      {dir.File("damaged_inside_unstamped.db"), "The file is damaged: "},
      {dir.path(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileSource source;
    EXPECT_EQ(source.Open(c.path, 1), 0);
    EXPECT_FALSE(source.errorText.empty());
    EXPECT_NE(source.errorText.find(c.error_part), std::string::npos) << source.errorText;
    Strings list{"stale"};
    EXPECT_EQ(source.LoadDistinct("Countries", "Name", "", list), 1);
    EXPECT_TRUE(list.empty());
  }
  // Opening read-only never creates the file.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.db")));
}

// A library changed after the build (edited with another tool) carries the
// stamp no more: it is checked by its structure and opens, with its change.
// Without its stamp the built library opens as well.
TEST(FileSourceOpenTest, ALibraryChangedAfterTheBuildOpensByItsStructure) {
  TempDir dir;
  const std::string built = ReadFile(FindLibraryFile(ExecutableDir()));
  WriteFile(dir.File("edited.db"), built);
  SqliteExec(dir.File("edited.db"), "insert into FirstNames values ('Zzyzx')");
  std::string unstamped = built;
  unstamped.replace(68, 4, 4, '\0');
  WriteFile(dir.File("unstamped.db"), unstamped);
  for (const char* file : {"edited.db", "unstamped.db"}) {
    SCOPED_TRACE(file);
    FileSource source;
    ASSERT_EQ(source.Open(dir.File(file), 1), 1) << source.errorText;
    Strings list;
    EXPECT_EQ(source.LoadDistinct("FirstNames", "Name", "Name like 'Zzyz%'", list), 0);
    EXPECT_EQ(list, std::string(file) == "edited.db" ? Strings{"Zzyzx"} : Strings{});
  }
}

}  // namespace
