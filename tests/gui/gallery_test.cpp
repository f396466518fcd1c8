// veldra-gallery, run as a user runs it: every picture of the widgets this
// build has is written and shows something, and --texts gives what they show.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gui/child_process_support.h"
#include "gui/gallery/picture.h"
#include "gui/gallery/pictures.h"
#include "project/enums.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

using nlohmann::json;

constexpr int kBoundSeconds = 600;

// Every picture the gallery knows, with whether this build makes it.
struct ExpectedPicture {
  std::string name;
  bool built;
};

std::vector<ExpectedPicture> Expected() {
  std::vector<ExpectedPicture> out;
  for (const gallery::PictureMaker& p : gallery::Pictures())
    out.push_back({p.name, p.make != nullptr});
  return out;
}

// One run of the tool for all the tests of this file: it makes a demo
// database and runs the demo project, which takes a while.
class GalleryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // No display and no platform choice: the tool picks the offscreen
    // platform itself. The user's settings and log would be in "home".
    result_ = new ChildResult(RunChild(
        testenv::BinaryDir() + "/bin/veldra-gallery",
        {"--texts", dir_->File("texts.json"), dir_->File("pictures")},
        {{"QT_QPA_PLATFORM", std::nullopt},
         {"DISPLAY", std::nullopt},
         {"XDG_CONFIG_HOME", dir_->File("home/config")},
         {"XDG_STATE_HOME", dir_->File("home/state")}},
        dir_->File("out"), dir_->File("err"), kBoundSeconds));
    std::ifstream in(dir_->File("texts.json"));
    texts_ = new json(json::parse(in, nullptr, false));
  }
  static void TearDownTestSuite() {
    delete texts_;
    delete result_;
    delete dir_;
  }

  static std::string Picture(const std::string& name) {
    return dir_->File("pictures/" + name + ".png");
  }

  static TempDir* dir_;
  static ChildResult* result_;
  static json* texts_;
};

TempDir* GalleryTest::dir_ = nullptr;
ChildResult* GalleryTest::result_ = nullptr;
json* GalleryTest::texts_ = nullptr;

TEST_F(GalleryTest, EveryPictureItNamesShowsSomething) {
  ASSERT_TRUE(texts_->is_object()) << result_->err;
  // Some makers take more than one picture (the main window after the
  // cleaning run that the statement review comes from).
  for (const json& name : (*texts_)["pictures"]) {
    const QImage image(QString::fromStdString(Picture(name.get<std::string>())));
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_FALSE(gallery::IsOneColour(image)) << name;
  }
  const json& names = (*texts_)["pictures"];
  EXPECT_NE(std::find(names.begin(), names.end(), "main-cleaning-execution"), names.end());
}

TEST_F(GalleryTest, EndsWithSuccessAndNamesEveryPictureItSkips) {
  ASSERT_TRUE(result_->exited) << "veldra-gallery did not end within " << kBoundSeconds << " s";
  EXPECT_EQ(result_->status, 0) << result_->err;
  for (const ExpectedPicture& p : Expected()) {
    const bool said = result_->err.find(p.name + ".png skipped") != std::string::npos;
    EXPECT_EQ(said, !p.built) << p.name << "\n" << result_->err;
  }
}

TEST_F(GalleryTest, WritesEveryPictureOfTheBuildAndEachShowsSomething) {
  ASSERT_TRUE(texts_->is_object()) << "texts.json is no JSON object\n" << result_->err;
  const json& taken = (*texts_)["pictures"];
  for (const ExpectedPicture& p : Expected()) {
    const std::string path = Picture(p.name);
    if (!p.built) {
      EXPECT_FALSE(std::filesystem::exists(path)) << path;
      continue;
    }
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull()) << "no PNG at " << path << "\n" << result_->err;
    EXPECT_GE(image.width(), 200) << p.name;
    EXPECT_GE(image.height(), 100) << p.name;
    EXPECT_FALSE(gallery::IsOneColour(image)) << p.name << " shows one colour only";
    EXPECT_NE(std::find(taken.begin(), taken.end(), p.name), taken.end()) << p.name;
    EXPECT_TRUE((*texts_)["texts"].contains(p.name)) << p.name;
  }
}

// A menu or button text as shown: "&" marks the mnemonic, "&&" is an "&".
std::string Shown(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The item `text` of the menu `menu` in a picture's menus; null when none.
json MenuItem(const json& picture, const std::string& menu, const std::string& text) {
  for (const json& m : picture["menus"]) {
    if (Shown(m.value("text", "")) != menu) continue;
    for (const json& item : m["items"])
      if (Shown(item.value("text", "")) == text) return item;
  }
  return json();
}

TEST_F(GalleryTest, TheMainWindowsMenusToolbarAndTreeHoldTheProgramsTexts) {
  const json& window = (*texts_)["texts"]["main-verification-execution"];
  ASSERT_TRUE(window.is_object()) << result_->err;

  struct Item {
    const char* menu;
    const char* text;
    const char* shortcut;
  };
  const Item kItems[] = {
      {"File", "Connect...", "F2"},
      {"File", "Disconnect", "F3"},
      {"File", "New Project", "Ctrl+N"},
      {"File", "Load Project...", "Ctrl+O"},
      {"File", "Save Project", "Ctrl+S"},
      {"File", "Save Project as...", ""},
      {"File", "Exit", ""},
      {"Rule", "Add Rule...", ""},
      {"Rule", "Modify the Rule...", ""},
      {"Rule", "Drop the Rule\tDel", ""},
      {"Rule", "Enable or Disable the Rule", "Ctrl+E"},
      {"Run", "Verification", "Ctrl+F"},
      {"Run", "Clearing", "Ctrl+R"},
      {"Run", "Stop Execution", ""},
      {"Run", "Run selected verification rule", ""},
      {"Run", "Run selected clear rule", ""},
      {"Tools", "Save Project Report to...", ""},
      {"Tools", "Log file: View...", "Ctrl+L"},
      {"Tools", "Log file: Truncate", ""},
      {"Help", "Index...", ""},
      {"Help", "Tip of the day...", ""},
      {"Help", "About", "Ctrl+A"},
  };
  for (const Item& i : kItems) {
    const json item = MenuItem(window, i.menu, i.text);
    ASSERT_TRUE(item.is_object()) << i.menu << " > " << i.text;
    EXPECT_EQ(item["shortcut"], i.shortcut) << i.text;
  }
  // After the run, connected, nothing running: Connect and Stop are off.
  EXPECT_EQ(MenuItem(window, "File", "Connect...")["enabled"], false);
  EXPECT_EQ(MenuItem(window, "File", "Disconnect")["enabled"], true);
  EXPECT_EQ(MenuItem(window, "Run", "Stop Execution")["enabled"], false);

  // The toolbar, left to right, by its tooltips.
  const std::vector<std::string> kTooltips = {
      "Connect to Database (F2)",  "Disconnect (F3)",
      "Create new project (Ctrl+N)", "Load project from Disk file (Ctrl+O)",
      "Save project to the disk file (Ctrl+S)", "Run Verification (Ctrl+F)",
      "Run Clearing (Ctrl+R)",      "Stop Execution",
      "View program log (Ctrl+L)",  "About the program (Ctrl+A)"};
  std::vector<std::string> tooltips;
  for (const json& w : window["widgets"])
    if (w["class"] == "QToolButton" && w["visible"] == true && !w["toolTip"].get<std::string>().empty())
      tooltips.push_back(w["toolTip"]);
  std::vector<std::string> known;
  for (const std::string& t : tooltips)
    if (std::find(kTooltips.begin(), kTooltips.end(), t) != kTooltips.end()) known.push_back(t);
  EXPECT_EQ(known, kTooltips);

  // The navigation tree, in order, with its depth.
  std::vector<std::string> tree;
  for (const json& w : window["widgets"])
    if (w["class"] == "QTreeWidget")
      for (const json& item : w["items"])
        tree.push_back(std::string(2 * item["depth"].get<int>(), ' ') +
                       item["texts"][0].get<std::string>());
  const std::vector<std::string> kTree = {
      "Project",     "  Verification", "  Clearing", "  Properties", "  Report", "Execution",
      "  Verification", "  Report",    "  Clearing", "  Report",     "Settings", "Log",
      "SQL Console"};
  EXPECT_EQ(tree, kTree);
}

// The widget `name` of a picture's texts; null when none.
json Widget(const json& picture, const std::string& name) {
  for (const json& w : picture["widgets"])
    if (w.value("objectName", "") == name) return w;
  return json();
}

// The rule pictures: both lists, the verification editor for every check
// type and the cleaning editor for every action (each showing its code's
// entry), an editor after Preview with its counts and rows, and the unique
// key dialog naming its table.
TEST_F(GalleryTest, RulePicturesShowEveryCheckTypeActionAndThePreview) {
  ASSERT_TRUE(texts_->is_object()) << result_->err;
  const json& texts = (*texts_)["texts"];
  for (const char* name : {"verification-rules", "cleaning-rules"}) {
    ASSERT_TRUE(texts.contains(name)) << name;
    EXPECT_TRUE(std::filesystem::exists(Picture(name))) << name;
  }
  struct Editor {
    const char* name;
    const char* combo;
    int32_t codes;
    const char* (*entry)(int32_t);
  };
  for (const Editor& e : {Editor{"verification-rule-editor", "checkType", kCheckTypeCount, &CheckTypeName},
                          Editor{"cleaning-rule-editor", "action", kActionTypeCount, &ActionTypeName}}) {
    for (int32_t code = 0; code < e.codes; ++code) {
      const std::string name = std::string(e.name) + "-" + std::to_string(code);
      ASSERT_TRUE(texts.contains(name)) << name << "\n" << result_->err;
      EXPECT_TRUE(std::filesystem::exists(Picture(name))) << name;
      EXPECT_EQ(Widget(texts[name], e.combo)["currentText"], e.entry(code)) << name;
    }
  }
  const json& preview = texts["rule-preview"];
  ASSERT_TRUE(preview.is_object()) << result_->err;
  EXPECT_NE(Widget(preview, "previewSummary")["text"].get<std::string>().find("rows checked"),
            std::string::npos);
  EXPECT_EQ(Widget(preview, "previewRows")["visible"], true);
  const json& keys = texts["unique-key-dialog"];
  ASSERT_TRUE(keys.is_object()) << result_->err;
  EXPECT_EQ(Widget(keys, "keyTable")["text"], "Table: newsletter_signups");
}

// The window on the properties page shows the demo project's properties,
// with the project not modified by showing them.
TEST_F(GalleryTest, ThePropertiesPictureShowsTheDemosProperties) {
  const json& window = (*texts_)["texts"]["properties"];
  ASSERT_TRUE(window.is_object()) << result_->err;
  std::map<std::string, json> shown;
  for (const json& w : window["widgets"])
    if (w["visible"] == true && !w["objectName"].get<std::string>().empty())
      shown[w["objectName"].get<std::string>()] = w;
  EXPECT_EQ(shown["pageCaption"]["text"], "     Project Properties");
  EXPECT_EQ(shown["author"]["text"], "QOR Data Veldra demo");
  EXPECT_EQ(shown["description"]["text"],
            "Verification demo: what is wrong in the shop's customers and orders.");
  EXPECT_EQ(shown["verifyReport"]["text"], "out/verification-report.html");
  EXPECT_EQ(shown["verifyFormat"]["currentText"], "HTML");
  EXPECT_EQ(shown["clearFormat"]["currentText"], "HTML");
  EXPECT_EQ(shown["macrosNote"]["text"], "$DATE$ and $TIME$ macros can be used in the file names.");
  const std::string title = window["title"];
  EXPECT_EQ(title.find('*'), std::string::npos) << title;
}

// The report pages after the demo's runs: each picture shows its page with
// the report of the run (or the project report) in its browser.
TEST_F(GalleryTest, TheReportPagesShowTheDemoRunsReports) {
  ASSERT_TRUE(texts_->is_object()) << result_->err;
  const struct {
    const char* picture;
    const char* caption;
    std::vector<std::string> shown;
  } kPages[] = {
      {"report-verification", "    Data Verification Report",
       {"Execution Report for Verification", "Every customer has an e-mail address"}},
      {"report-cleaning", "    Data Clearing Report",
       {"Execution Report for Cleaning", "Table 'customers'"}},
      {"report-project", "    Project Report", {"Project Report", "Verification Rules, 31 items"}},
  };
  const json& taken = (*texts_)["pictures"];
  for (const auto& page : kPages) {
    EXPECT_NE(std::find(taken.begin(), taken.end(), page.picture), taken.end()) << page.picture;
    const json& widgets = (*texts_)["texts"][page.picture]["widgets"];
    std::string caption, browser;
    for (const json& w : widgets) {
      if (w.value("visible", false) != true) continue;
      if (w.value("objectName", "") == "pageCaption") caption = w.value("text", "");
      if (w.value("objectName", "") == "reportBrowser") browser = w.value("text", "");
    }
    EXPECT_EQ(caption, page.caption) << page.picture;
    for (const std::string& text : page.shown)
      EXPECT_NE(browser.find(text), std::string::npos) << page.picture << ": " << text;
  }
}

TEST_F(GalleryTest, LeavesTheUsersSettingsAndLogAlone) {
  ASSERT_TRUE(result_->exited);
  EXPECT_FALSE(std::filesystem::exists(dir_->File("home/config/veldra"))) << result_->err;
  EXPECT_FALSE(std::filesystem::exists(dir_->File("home/state/veldra"))) << result_->err;
}

TEST_F(GalleryTest, AWrongCommandLineIsRefusedWithItsUsage) {
  const ChildResult none = RunChild(testenv::BinaryDir() + "/bin/veldra-gallery", {}, {},
                                    dir_->File("o1"), dir_->File("e1"), 60);
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("usage: veldra-gallery [--texts FILE.json] OUTDIR"), std::string::npos);
  const ChildResult unknown = RunChild(testenv::BinaryDir() + "/bin/veldra-gallery",
                                       {"--colour", dir_->File("x")}, {}, dir_->File("o2"),
                                       dir_->File("e2"), 60);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown option --colour"), std::string::npos);
}

}  // namespace
