/*
 * Checks how a help topic's name becomes a file, and that the help pages themselves hold together.
 * HelpFolder turns the program's folder into the help folder, and FindHelpTopic then gives either
 * a path or an error text for a topic in it. The lookup tests build small trees in temporary
 * folders. The page tests read the real source and build folders, so they fail when a page is
 * missing, differs between the two or has a broken link.
 */
#include "app/help_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string SourceHelp() { return testenv::SourceDir() + "/share/veldra/help"; }

// The help topics the window opens by name: the pages' F1 topics, the
// contents, and the dialogs' topics.
const std::vector<std::string> kWindowTopics = {
    "index.html", "rules.html",   "veldra.html",  "logs.html", "settings.html", "log.html",
    "runsql.html", "prprops.html", "view.html", "exec.html", "selpk.html",
};

TEST(HelpFilesTest, TheTopicListIsTheWindowsTopics) {
  EXPECT_EQ(std::set<std::string>(help::Topics().begin(), help::Topics().end()),
            std::set<std::string>(kWindowTopics.begin(), kWindowTopics.end()));
  // The sets above hide duplicates, so the sizes are compared as well to catch a topic listed
  // twice.
  EXPECT_EQ(help::Topics().size(), kWindowTopics.size());
}

// The help folder is found from the program's folder alone, as share/veldra/help beside bin, so
// one rule serves both layouts.
TEST(HelpFilesTest, FolderBesideBinInTheBuildTreeAndInAnInstallation) {
  for (const char* layout : {"build", "usr/local"}) {
    SCOPED_TRACE(layout);
    TempDir root;
    const std::string top = root.File(layout);
    fs::create_directories(top + "/bin");
    fs::create_directories(top + "/share/veldra/help");
    ASSERT_TRUE(WriteFile(top + "/share/veldra/help/rules.html", "<html></html>"));
    const std::string folder = HelpFolder(top + "/bin");
    EXPECT_EQ(folder, top + "/share/veldra/help");
    // A trailing slash on the program folder makes no difference.
    EXPECT_EQ(HelpFolder(top + "/bin/"), folder);
    const HelpTopicFile file = FindHelpTopic(folder, "rules.html");
    ASSERT_TRUE(file.found()) << file.error;
    EXPECT_EQ(file.path, top + "/share/veldra/help/rules.html");
    // An anchor names a place in the page, not another file.
    EXPECT_EQ(FindHelpTopic(folder, "rules.html#editor").path, file.path);
  }
}

TEST(HelpFilesTest, MissingTopicsAndFoldersAndBadNamesSayWhy) {
  TempDir root;
  fs::create_directories(root.File("share/veldra/help"));
  // This file really exists where "../../../secret.html" leads from the help folder: up past help,
  // veldra and share to the root. The refusal must therefore come from the check of the name and
  // not from a file that is missing.
  ASSERT_TRUE(WriteFile(root.File("secret.html"), "x"));
  const std::string folder = HelpFolder(root.File("bin"));
  struct Case {
    std::string folder;
    std::string topic;
    std::string says;
  };
  // The texts are searched for within the error, so some cases give only the part that matters. A
  // missing folder has its own message, apart from that for a missing page in a folder that
  // exists.
  const std::vector<Case> cases = {
      {folder, "nothing.html", "The help topic \"nothing.html\" was not found in " + folder + "."},
      {root.File("none"), "rules.html", "the folder " + root.File("none") + " does not exist"},
      {folder, "", "\"\" is not the name of a help topic."},
      {folder, "../../../secret.html", "is not the name of a help topic"},
      {folder, "/etc/passwd", "is not the name of a help topic"},
      {folder, "..", "is not the name of a help topic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    const HelpTopicFile f = FindHelpTopic(c.folder, c.topic);
    EXPECT_FALSE(f.found());
    EXPECT_TRUE(f.path.empty());
    EXPECT_NE(f.error.find(c.says), std::string::npos) << f.error;
  }
}

// Every topic is a page in the repository's share/veldra/help with a title,
// and the build tree holds the same pages beside bin/.
TEST(HelpFilesTest, EveryTopicIsAPageWithATitleInTheSourceAndTheBuildTree) {
  const std::string built = HelpFolder(testenv::BinaryDir() + "/bin");
  for (const std::string& topic : help::Topics()) {
    SCOPED_TRACE(topic);
    const HelpTopicFile src = FindHelpTopic(SourceHelp(), topic);
    ASSERT_TRUE(src.found()) << src.error;
    const std::string html = ReadFile(src.path);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, std::regex("<title>([^<]+)</title>"))) << topic;
    EXPECT_FALSE(m[1].str().empty());
    const HelpTopicFile copy = FindHelpTopic(built, topic);
    ASSERT_TRUE(copy.found()) << copy.error;
    // The copy must equal the source byte for byte, so a help page edited without refreshing the
    // build tree fails here.
    EXPECT_EQ(ReadFile(copy.path), html);
  }
}

// Every link between the pages (and to the style sheet) names a page that
// exists, and every "#anchor" a name in that page.
TEST(HelpFilesTest, EveryLinkBetweenTopicsResolves) {
  std::map<std::string, std::set<std::string>> anchors;  // page -> names
  std::map<std::string, std::string> pages;
  for (const auto& entry : fs::directory_iterator(SourceHelp())) {
    const std::string name = entry.path().filename().string();
    pages[name] = ReadFile(entry.path().string());
    // Only names written exactly as <a name="..."> count as anchors. A link to an id attribute
    // would be reported as missing.
    const std::regex name_re("<a name=\"([^\"]+)\"");
    // The regex iterator keeps positions in the text it searches, so it runs over the string
    // stored in the map and not over a temporary.
    for (auto it = std::sregex_iterator(pages[name].begin(), pages[name].end(), name_re);
         it != std::sregex_iterator(); ++it)
      anchors[name].insert((*it)[1].str());
  }
  ASSERT_GE(pages.size(), help::Topics().size());
  const std::regex href_re("href=\"([^\"]*)\"");
  size_t links = 0;
  std::set<std::string> linked;
  for (const auto& [page, html] : pages) {
    for (auto it = std::sregex_iterator(html.begin(), html.end(), href_re); it != std::sregex_iterator();
         ++it) {
      const std::string target = (*it)[1].str();
      SCOPED_TRACE(page + " -> " + target);
      ASSERT_FALSE(target.empty());
      // A colon marks a scheme such as https: or mailto:, so this refuses links that leave the
      // help.
      ASSERT_EQ(target.find(':'), std::string::npos) << "no links out of the help";
      const size_t hash = target.find('#');
      const std::string file = hash == std::string::npos ? target : target.substr(0, hash);
      // A link such as "#editor" has no file part and points into its own page, while
      // "rules.html#editor" splits into rules.html and editor.
      const std::string in = file.empty() ? page : file;
      ASSERT_TRUE(pages.count(in)) << "missing page";
      if (hash != std::string::npos) {
        EXPECT_TRUE(anchors[in].count(target.substr(hash + 1))) << "missing anchor";
      }
      linked.insert(in);
      ++links;
    }
  }
  // Guards against a pattern that matches nothing, with which the loop above would pass without
  // checking a link.
  EXPECT_GT(links, 50u);
  // The contents page reaches every topic.
  for (const std::string& topic : help::Topics()) {
    if (topic == help::kIndexTopic) continue;
    // The closing quote is part of the search, so the contents must link to the page itself. A
    // link to an anchor in it does not count.
    EXPECT_NE(pages["index.html"].find("href=\"" + topic + "\""), std::string::npos) << topic;
  }
}

}  // namespace
