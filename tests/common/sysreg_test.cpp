/*
 * Exercises CSysReg, a store of key=value lines under bracketed section headers, by writing files
 * and loading them again. Constructing an object with a path loads that file and sets Status().
 * Section() then selects where the following reads and saves apply, so it is called before them.
 * The round trip calls Flush() to put saved values on disk before a second object opens the same
 * path.
 */
#include "common/sysreg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/temp_dir.h"

namespace {

TEST(SysRegTest, HostileStringsRoundTrip) {
  const std::string hostile[] = {
      "",
      "plain text",
      "  leading and trailing blanks  ",
      "a=b=c",
      "semi;colon;",
      "line\nbreak",
      "crlf\r\n",
      "tab\there",
      std::string("nul\0inside", 10),
      "back\\slash C:\\data\\x.db",
      "\\:looks escaped",
      "\\:",
      "\\",
      "[not a section]",
      "; not a comment",
      "# not a comment",
      "caf\xC3\xA9 \xE2\x82\xAC",
      "\x01\x02\x7F\xFF",
      std::string(200000, 'x'),
  };
  TempDir dir;
  const std::string path = dir.File("store.ini");
  {
    // The writer has its own block, so it is destroyed before `back` loads the same path.
    CSysReg store(path);
    store.Section("S");
    for (size_t i = 0; i < std::size(hostile); ++i) store.SaveByNo("v", static_cast<int>(i), hostile[i]);
    ASSERT_TRUE(store.Flush());
  }
  CSysReg back(path);
  EXPECT_EQ(back.Status(), CSysReg::LoadStatus::kLoaded);
  back.Section("S");
  for (size_t i = 0; i < std::size(hostile); ++i) {
    std::string out;
    // The default "missing" equals none of the stored strings, so a lost value cannot pass for a
    // stored one.
    EXPECT_TRUE(back.ReadByNo("v", static_cast<int>(i), out, "missing")) << i;
    EXPECT_EQ(out, hostile[i]) << "case " << i;
  }
}

TEST(SysRegTest, HandWrittenFileForm) {
  TempDir dir;
  const std::string path = dir.File("hand.ini");
  WriteFile(path,
            "Version=3\r\n"
            "; a comment\n"
            "\n"
            "[General]\n"
            "Name= spaced value\n"
            "Path=C:\\db\\a.db\n"
            "Count=12\n"
            "Bad=12x\n"
            "Huge=99999999999\n"
            "[Rule0]\n"
            "Item0=first\n"
            "Item1=second\n");
  CSysReg store(path);
  EXPECT_EQ(store.Status(), CSysReg::LoadStatus::kLoaded);
  int32_t n = 0;
  store.Section("");
  EXPECT_TRUE(store.Read("Version", n, -1));
  EXPECT_EQ(n, 3);
  store.Section("General");
  std::string s;
  store.Read("Name", s, "");
  EXPECT_EQ(s, " spaced value");
  store.Read("Path", s, "");
  EXPECT_EQ(s, "C:\\db\\a.db");
  store.Read("Count", n, -1);
  EXPECT_EQ(n, 12);
  // Trailing text spoils the whole number: 12x yields the default -1, not 12. Huge is all digits
  // but above 2147483647, so it is clamped instead of defaulted.
  store.Read("Bad", n, -1);
  EXPECT_EQ(n, -1);
  store.Read("Huge", n, -1);
  EXPECT_EQ(n, INT32_MAX);
  EXPECT_FALSE(store.Read("Missing", s, "dflt"));
  EXPECT_EQ(s, "dflt");
  store.Section("Rule0");
  store.ReadByNo("Item", 1, s, "");
  EXPECT_EQ(s, "second");
}

TEST(SysRegTest, DamagedAndMissingFiles) {
  TempDir dir;
  CSysReg missing(dir.File("none.ini"));
  EXPECT_EQ(missing.Status(), CSysReg::LoadStatus::kMissing);

  // The text contains a NUL byte, so its length is taken from sizeof, less the terminator; a plain
  // C string conversion would stop at the NUL.
  const char damaged[] = "garbage line\n[Ok]\nk=v\n\x00\x01\x02";
  WriteFile(dir.File("bad.ini"), std::string(damaged, sizeof damaged - 1));
  CSysReg bad(dir.File("bad.ini"));
  EXPECT_EQ(bad.Status(), CSysReg::LoadStatus::kDamaged);
  // Damage elsewhere in the file does not discard the lines that could be parsed.
  bad.Section("Ok");
  std::string v;
  EXPECT_TRUE(bad.Read("k", v, ""));
  EXPECT_EQ(v, "v");
}

TEST(SysRegTest, FailedFlushLeavesOldFile) {
  TempDir dir;
  const std::string path = dir.File("keep.ini");
  WriteFile(path, "[A]\nk=old\n");
  ::chmod(dir.path().c_str(), 0500);
  {
    CSysReg store(path);
    store.Section("A");
    store.Save("k", "new");
    std::string error;
    // root may write anywhere; the check only means something for others.
    if (::geteuid() != 0) {
      EXPECT_FALSE(store.Flush(&error));
      EXPECT_NE(error.find(path), std::string::npos);
    }
  }
  ::chmod(dir.path().c_str(), 0700);
  if (::geteuid() != 0) {
    // The failed save must leave the earlier content byte for byte, not a truncated or
    // half-written file.
    EXPECT_EQ(ReadFile(path), "[A]\nk=old\n");
  }
}

}  // namespace
