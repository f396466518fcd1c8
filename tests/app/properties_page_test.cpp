// The project properties page without widgets: what a loaded project file
// shows, which edits mark the project modified, the save dialog of each
// report format, and edits that survive saving and loading the file.

#include "app/properties_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/app_model.h"
#include "app/program_settings.h"
#include "support/scripted_ui.h"
#include "support/session_ports.h"
#include "support/temp_dir.h"

namespace {

struct Fixture {
  Fixture() {
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
  }
  // Writes a project file with `general` as its section "General".
  std::string WriteProject(const std::string& name, const std::string& general) {
    const std::string path = dir.File(name);
    std::ofstream(path) << "[General]\n" << general << "Items=0\n";
    return path;
  }
  TempDir dir;
  ProgramSettings settings;
  ScriptedUi ui;
  NoSessionPort sessions;
  AppModel model{settings, ui, sessions, false};
};

constexpr char kFullGeneral[] =
    "Format1=1\nFormat2=2\nAuthor=Ann Lee\nNote=Shop data checks\n"
    "VerifyReport=out/verify_$DATE$_$TIME$.xls\nClearReport=/data/clean.txt\n";

TEST(PropertiesPageTest, ALoadedProjectIsShownWithoutMarkingIt) {
  Fixture f;
  PropertiesPageModel page(f.model);
  int shown = 0;
  page.SetReplacedListener([&] { ++shown; });
  const std::string path = f.WriteProject("full.vdp", kFullGeneral);
  f.ui.open_files.push_back(path);
  f.model.LoadProjectCommand();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(page.Text(PropertyText::kDescription), "Shop data checks");
  EXPECT_EQ(page.Text(PropertyText::kAuthor), "Ann Lee");
  // The macros stay as written: they are expanded when a report is written.
  EXPECT_EQ(page.Text(PropertyText::kVerifyReport), "out/verify_$DATE$_$TIME$.xls");
  EXPECT_EQ(page.Text(PropertyText::kClearReport), "/data/clean.txt");
  EXPECT_EQ(page.FormatEntry(0), 1);
  EXPECT_EQ(page.FormatEntry(1), 2);
  EXPECT_EQ(f.model.Modified(), 0);
  EXPECT_EQ(f.ui.titles.back(), "QOR Data Veldra [" + path + "]");

  // The page showing it again (as it does when shown) sets every control to
  // what it holds: no change.
  for (PropertyText t : {PropertyText::kDescription, PropertyText::kAuthor,
                         PropertyText::kVerifyReport, PropertyText::kClearReport})
    EXPECT_FALSE(page.SetText(t, page.Text(t)));
  EXPECT_FALSE(page.SetFormat(0, page.Format(0)));
  EXPECT_FALSE(page.SetFormat(1, page.Format(1)));
  EXPECT_EQ(f.model.Modified(), 0);

  // A file without the keys: HTML for both and empty texts. A format code
  // the list does not hold keeps the format shown before.
  const std::string bare = f.WriteProject("bare.vdp", "Format2=7\n");
  f.model.LoadProject(bare);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(page.Text(PropertyText::kAuthor), "");
  EXPECT_EQ(page.Text(PropertyText::kVerifyReport), "");
  EXPECT_EQ(page.FormatEntry(0), 0);
  EXPECT_EQ(page.FormatEntry(1), 2);
  EXPECT_EQ(f.model.Modified(), 0);

  // New Project leaves the page as it was, unmarked.
  page.SetText(PropertyText::kAuthor, "Bo");
  ASSERT_EQ(f.model.Modified(), 1);
  f.ui.answers.push_back(MsgAnswer::kNo);  // discard the change
  f.model.NewProject();
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(page.Text(PropertyText::kAuthor), "Bo");
  EXPECT_EQ(f.model.Modified(), 0);
}

TEST(PropertiesPageTest, EveryRealChangeMarksTheProjectAndNothingElseDoes) {
  struct Case {
    const char* what;
    std::function<bool(PropertiesPageModel&)> edit;
    bool changes;
  };
  const Case cases[] = {
      {"description", [](auto& p) { return p.SetText(PropertyText::kDescription, "d"); }, true},
      {"author", [](auto& p) { return p.SetText(PropertyText::kAuthor, "a"); }, true},
      {"verification file", [](auto& p) { return p.SetText(PropertyText::kVerifyReport, "v.html"); },
       true},
      {"cleaning file", [](auto& p) { return p.SetText(PropertyText::kClearReport, "c.txt"); }, true},
      {"verification format Excel", [](auto& p) { return p.SetFormat(0, 1); }, true},
      {"cleaning format Text", [](auto& p) { return p.SetFormat(1, 2); }, true},
      {"same text", [](auto& p) { return p.SetText(PropertyText::kAuthor, ""); }, false},
      {"same format", [](auto& p) { return p.SetFormat(0, 0); }, false},
      {"no entry of the list", [](auto& p) { return p.SetFormat(0, 3); }, false},
      {"no selection", [](auto& p) { return p.SetFormat(1, -1); }, false},
      {"records per rule 25", [](auto& p) { return p.SetMaxReportRows(25); }, true},
      {"records per rule all", [](auto& p) { return p.SetMaxReportRows(0); }, true},
      {"same records per rule", [](auto& p) { return p.SetMaxReportRows(1000); }, false},
      {"negative records per rule", [](auto& p) { return p.SetMaxReportRows(-1); }, false},
      {"records per rule above the box",
       [](auto& p) { return p.SetMaxReportRows(100000001); }, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    PropertiesPageModel page(f.model);
    EXPECT_EQ(c.edit(page), c.changes) << c.what;
    EXPECT_EQ(f.model.Modified(), c.changes ? 1 : 0) << c.what;
    if (c.changes)
      EXPECT_EQ(f.ui.titles.back(), "QOR Data Veldra [Untitled *]") << c.what;
    else
      EXPECT_TRUE(f.ui.titles.empty()) << c.what;
  }
}

TEST(PropertiesPageTest, TheSaveDialogFollowsTheFormatSelectedNow) {
  struct Case {
    int kind;
    int32_t format;
    const char* title;
    const char* filter;
    const char* extension;
  };
  const Case cases[] = {
      {0, 0, "Save Verification Report to", "HTML documents (*.html);;All Files (*)", "html"},
      {0, 1, "Save Verification Report to", "Excel spreadsheets (*.xls);;All Files (*)", "xls"},
      {0, 2, "Save Verification Report to", "Text files (*.txt);;All Files (*)", "txt"},
      {1, 0, "Save Clearing Report to", "HTML documents (*.html);;All Files (*)", "html"},
      {1, 1, "Save Clearing Report to", "Excel spreadsheets (*.xls);;All Files (*)", "xls"},
      {1, 2, "Save Clearing Report to", "Text files (*.txt);;All Files (*)", "txt"},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Saved as HTML; the format chosen since decides.
    f.model.LoadProject(f.WriteProject("p.vdp", "Format1=0\nFormat2=0\n"));
    PropertiesPageModel page(f.model);
    page.SetFormat(c.kind, c.format);
    const std::string chosen = f.dir.File("chosen." + std::string(c.extension));
    f.ui.save_files.push_back(chosen);
    ASSERT_TRUE(page.ChooseReportFile(c.kind));
    ASSERT_EQ(f.ui.save_requests.size(), 1u);
    const ScriptedUi::SaveRequest& r = f.ui.save_requests[0];
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.filter, c.filter) << c.kind << "/" << c.format;
    EXPECT_EQ(r.extension, c.extension);
    // No file name is proposed: the dialog opens in the project's folder.
    EXPECT_EQ(r.start, f.dir.path());
    const PropertyText file = c.kind == 0 ? PropertyText::kVerifyReport : PropertyText::kClearReport;
    EXPECT_EQ(page.Text(file), chosen);
    EXPECT_EQ(f.model.Modified(), 1);
  }
}

TEST(PropertiesPageTest, ACancelledDialogChangesNothing) {
  Fixture f;
  std::filesystem::create_directories(f.dir.File("reports"));
  const std::string report = f.dir.File("reports/clean.txt");
  f.model.LoadProject(f.WriteProject("p.vdp", "Format2=2\nClearReport=" + report + "\n"));
  PropertiesPageModel page(f.model);
  EXPECT_FALSE(page.ChooseReportFile(1));  // the queue is empty: cancelled
  ASSERT_EQ(f.ui.save_requests.size(), 1u);
  // The report's folder exists: the dialog opens there.
  EXPECT_EQ(f.ui.save_requests[0].start, f.dir.File("reports"));
  EXPECT_EQ(page.Text(PropertyText::kClearReport), report);
  EXPECT_EQ(f.model.Modified(), 0);
}

TEST(PropertiesPageTest, TheDialogsFolder) {
  Fixture f;
  PropertiesPageModel page(f.model);
  // Untitled, no report file: wherever the dialog opens by itself.
  EXPECT_EQ(page.DialogFolder(0), "");
  std::filesystem::create_directories(f.dir.File("reports"));
  const std::string project = f.WriteProject(
      "p.vdp", "VerifyReport=reports/v_$DATE$.html\nClearReport=gone/c.txt\n");
  f.model.LoadProject(project);
  // A relative name is taken against the project's folder, as a run takes
  // it; a folder that does not exist gives the project's folder.
  EXPECT_EQ(page.DialogFolder(0), f.dir.File("reports"));
  EXPECT_EQ(page.DialogFolder(1), f.dir.path());
}

TEST(PropertiesPageTest, ReportFileKinds) {
  struct Case {
    int32_t format;
    const char* filter;
    const char* extension;
  };
  const Case cases[] = {
      {0, "HTML documents (*.html)|*.html|All Files (*.*)|*.*||", "html"},
      {1, "Excel spreadsheets (*.xls)|*.xls|All Files (*.*)|*.*||", "xls"},
      {2, "Text files (*.txt)|*.txt|All Files (*.*)|*.*||", "txt"},
      // Every code but 0 writes tab-separated lines.
      {7, "Text files (*.txt)|*.txt|All Files (*.*)|*.*||", "txt"},
      {-1, "Text files (*.txt)|*.txt|All Files (*.*)|*.*||", "txt"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ReportFileKindOf(c.format).filter, c.filter) << c.format;
    EXPECT_STREQ(ReportFileKindOf(c.format).extension, c.extension) << c.format;
  }
}

TEST(PropertiesPageTest, EditsSurviveSavingAndLoading) {
  Fixture f;
  const std::string path = f.dir.File("edited.vdp");
  {
    PropertiesPageModel page(f.model);
    page.SetText(PropertyText::kDescription, "Customers, orders; \"quoted\" = fine");
    page.SetText(PropertyText::kAuthor, "Ann Lee");
    page.SetText(PropertyText::kVerifyReport, "out/v_$DATE$.html");
    page.SetText(PropertyText::kClearReport, "out/c_$TIME$.txt");
    page.SetFormat(0, 1);
    page.SetFormat(1, 2);
    f.ui.save_files.push_back(path);
    ASSERT_TRUE(f.model.SaveProjectCommand());
    EXPECT_EQ(f.model.Modified(), 0);
  }
  Fixture g;
  PropertiesPageModel page(g.model);
  g.model.LoadProject(path);
  EXPECT_EQ(page.Text(PropertyText::kDescription), "Customers, orders; \"quoted\" = fine");
  EXPECT_EQ(page.Text(PropertyText::kAuthor), "Ann Lee");
  EXPECT_EQ(page.Text(PropertyText::kVerifyReport), "out/v_$DATE$.html");
  EXPECT_EQ(page.Text(PropertyText::kClearReport), "out/c_$TIME$.txt");
  EXPECT_EQ(page.Format(0), 1);
  EXPECT_EQ(page.Format(1), 2);
  EXPECT_EQ(g.model.Modified(), 0);
}

}  // namespace
