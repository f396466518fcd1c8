#include "project/project_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/conn_info.h"
#include "project/project_file.h"
#include "support/temp_dir.h"

namespace {

TEST(ProjectKeysTest, NearestNameIsALikelyMisspellingOrNothing) {
  const std::vector<std::string> keys = {"colCheck", "column", "value", "from", "to", "Action",
                                         "KnownData", "IgnoreCase", "nKeys", "mpg"};
  struct Case {
    const char* name;
    const char* nearest;
  } cases[] = {
      {"colChek", "colCheck"},     // a letter left out
      {"colcheck", "colCheck"},    // only the case differs
      {"coulmn", "column"},        // two letters swapped
      {"Actoin", "Action"},
      {"mgp", "mpg"},              // a swap in a short name
      {"knowndata", "KnownData"},
      {"fro", "from"},
      {"vlaue", "value"},
      {"xyz", ""},                 // nothing close
      {"description", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestName(c.name, keys), c.nearest) << c.name;
  EXPECT_EQ(NearestName("anything", {}), "");
}

TEST(ProjectKeysTest, EveryKeyTheWriterWritesIsKnownAndOthersAreNamed) {
  TempDir dir;
  const std::string path = dir.File("p.vdp");
  // A project as the program writes it, with every optional part present.
  CONN_INFO conn;
  conn.connectionString = "Database=x.db";
  ProjectProperties props;
  props.author = "me";
  RuleCollection rules;
  Rule r;
  r.table = "t";
  r.CustomConn = 1;
  r.CustomConnInfo.connectionString = "Database=y.db";
  r.Key = {"a", "b"};
  rules.Append(r);
  rules.Append(Rule());
  ProjectToSave save{&conn, &props, &rules};
  ASSERT_TRUE(SaveProjectFile(path, save, false, nullptr));
  EXPECT_TRUE(FindUnknownProjectKeys(path).empty());

  // Misspellings in each kind of section, a key number beyond the stored
  // count and a section of another name.
  std::string text = ReadFile(path);
  text = "Conection.dsType=0\n" + text + "[Rule2]\nwhere2=x\nKey0=k\n[Genral]\nAuthor=x\n";
  text.replace(text.find("Items="), 0, "Itmes=2\n");
  ASSERT_TRUE(WriteFile(path, text));
  std::vector<std::string> found;
  for (const UnknownProjectKey& k : FindUnknownProjectKeys(path)) found.push_back(DescribeUnknownKey(k));
  const std::vector<std::string> want = {
      "unknown key 'Conection.dsType' before the first section (did you mean 'Connection.dsType'?)",
      "unknown key 'Itmes' in section [General] (did you mean 'Items'?)",
      "unknown key 'where2' in section [Rule2] (did you mean 'where'?)",
      "unknown key 'Key0' in section [Rule2] (nKeys is 0, so it is not read)",
      "unknown section [Genral] (did you mean 'General'?)",
  };
  EXPECT_EQ(found, want);
  EXPECT_TRUE(FindUnknownProjectKeys(dir.File("missing.vdp")).empty());
}

}  // namespace
