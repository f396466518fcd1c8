/*
 * Drives the settings page through its real widgets, found by object name, and checks what reaches
 * the ProgramSettings object, the ini file behind it and the log. The usual path is: load settings
 * over a temporary folder, build the page on them, call Activate to fill the controls, change
 * some, then call Deactivate to store them. Calling Start again on the same folder reads the file
 * into a new object, so a value found there was really saved and not just held in memory. The last
 * test goes one step further and lets AppModel act on the stored option.
 */
#include "gui/settings_page_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <memory>
#include <string>

#include "app/app_model.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "common/log.h"
#include "gui/modal_driver.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

constexpr char kProgram[] = "/usr/bin/veldra";
// Expected as entry 0 of the date conversion list, character for character, with the %s left
// unfilled.
constexpr char kFixed[] = "to_date('%s','YYYY-MM-DD HH24:MI:SS')";
// Each string is both the object name of a check box and the key of its setting. The order matters
// as well: the first test pairs entry i with texts[i], and the loops run over exactly 8 entries.
const char* const kCheckKeys[] = {"RestoreConn", "AskConnect", "LoadLastFile", "isVerify",
                                  "OpenReport",  "Backup",     "ShowViews",    "NullIsNull"};

// Settings over a file of the test's own, as the program has them after a
// start: loaded, with the log in the test's folder.
std::unique_ptr<ProgramSettings> Start(const TempDir& dir) {
  // The path has to be set before LoadData, which reads from it. The result of the load is not
  // looked at, so a folder without an ini file yet is accepted and gives the defaults.
  auto s = std::make_unique<ProgramSettings>();
  s->SetFilePath(dir.File("veldra.ini"));
  s->LoadData();
  return s;
}

// Clicks near the left edge, where the indicator is. A check box stretched by its layout can be
// wider than its text, and a click in the middle might then land on empty space and toggle
// nothing.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// Sends real key events, so the edit reacts as it does to a person. The old text is selected and
// deleted first; otherwise the new text would be added to it.
void TypeInto(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

TEST(SettingsPageViewTest, TheControlsAndTheirTexts) {
  TempDir dir;
  auto s = Start(dir);
  CLog log;
  SettingsPageView page(*s, log, kProgram);
  EXPECT_EQ(page.Caption(), "     Settings");
  EXPECT_EQ(page.HelpTopic(), "settings.html");
  const char* const texts[] = {"Restore last connection at the program startup",
                               "Ask for connect if not present",
                               "&Load recent project at the program startup",
                               "Default interface mode is 'Verify'",
                               "Open report after project execution automatically",
                               "Create .BAK file before save project",
                               "Show Views in the table list",
                               "Use 'NULL equals to NULL' value comparison mode"};
  for (int i = 0; i < 8; ++i) {
    auto* box = page.findChild<QCheckBox*>(kCheckKeys[i]);
    // Asserts rather than expects, because the next lines dereference the pointer.
    ASSERT_NE(box, nullptr) << kCheckKeys[i];
    EXPECT_EQ(box->text(), texts[i]);
    EXPECT_EQ(box->parentWidget()->objectName(), "generalSettings");
  }
  // Labels are matched by text. QLabel::text() keeps the & that marks the shortcut letter, so the
  // wanted strings contain it too.
  QStringList labels;
  for (QLabel* l : page.findChildren<QLabel*>()) labels << l->text();
  for (const char* want :
       {"Date Con&version :", "&Log level :", "Log &File Location :", "Parallel &jobs :"})
    EXPECT_TRUE(labels.contains(want)) << want;
  auto* level = page.findChild<QComboBox*>("logLevel");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->count(), 2);
  EXPECT_EQ(level->itemText(0), "Default");
  EXPECT_EQ(level->itemText(1), "Full (debug)");
  auto* date = page.findChild<QComboBox*>("dateConversion");
  ASSERT_NE(date, nullptr);
  EXPECT_TRUE(date->isEditable());
  ASSERT_GE(date->count(), 1);
  EXPECT_EQ(date->itemText(0), kFixed);
  EXPECT_EQ(page.findChild<QPushButton*>("chooseLogFile")->text(), "...");

  // The boxes grow with the page's width; the "..." button does not.
  page.resize(500, 500);
  page.show();
  // Lets pending resize and layout events run before the widths are measured.
  QApplication::processEvents();
  const int date_width = date->width();
  const int button_width = page.findChild<QPushButton*>("chooseLogFile")->width();
  page.resize(800, 500);
  QApplication::processEvents();
  EXPECT_GT(date->width(), date_width);
  EXPECT_GT(page.findChild<QLineEdit*>("logFilePath")->width(), 0);
  EXPECT_EQ(page.findChild<QPushButton*>("chooseLogFile")->width(), button_width);
}

// Every control changed as a person would, the page left; a page made
// anew over settings read anew from the file shows the same, and the log
// writes to its new file.
TEST(SettingsPageViewTest, LeavingThePageStoresEveryControlAndTheLogFollows) {
  TempDir dir;
  auto s = Start(dir);
  // Set before Begin, so that the line "before" goes to first.log.
  s->setStr(setting::kLogFilePath, dir.File("first.log"));
  CLog log;
  log.Begin(8, nullptr, s.get(), kProgram);
  log.Bug("before");

  // The starting states are remembered instead of assumed, so the test holds whatever the defaults
  // are.
  bool was[8];
  {
    SettingsPageView page(*s, log, kProgram);
    page.show();
    page.Activate();
    for (int i = 0; i < 8; ++i) {
      auto* box = page.findChild<QCheckBox*>(kCheckKeys[i]);
      was[i] = box->isChecked();
      ClickBox(box);
      ASSERT_NE(box->isChecked(), was[i]) << kCheckKeys[i];
    }
    auto* date = page.findChild<QComboBox*>("dateConversion");
    TypeInto(date->lineEdit(), "date(x)");  // no %s: kept as typed
    auto* level = page.findChild<QComboBox*>("logLevel");
    ASSERT_EQ(level->currentIndex(), 0);
    // The combo box needs the focus before the Down key, which moves it from entry 0 to entry 1,
    // the last one.
    level->setFocus();
    QTest::keyClick(level, Qt::Key_Down);
    ASSERT_EQ(level->currentIndex(), 1);
    TypeInto(page.findChild<QLineEdit*>("logFilePath"), QString::fromStdString(dir.File("second.log")));
    auto* jobs = page.findChild<QSpinBox*>("Jobs");
    ASSERT_NE(jobs, nullptr);
    EXPECT_EQ(jobs->value(), setting::DefaultJobs());
    EXPECT_EQ(jobs->minimum(), 1);
    EXPECT_EQ(jobs->maximum(), 64);
    jobs->setFocus();
    // Without the selection the typed 3 would join the digits already there: a shown 8 could
    // become 38.
    jobs->selectAll();
    QTest::keyClicks(jobs, "3");
    ASSERT_EQ(jobs->value(), 3);
    // Leaving the page stores the values, writes the ini file and moves the log; the test calls
    // neither SaveData nor Begin after it.
    page.Deactivate();
  }
  log.Bug("after");

  auto again = Start(dir);
  // Each box was clicked once, so the stored number is the opposite of its first state: checked
  // before gives 0, unchecked gives 1.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(again->getInt(kCheckKeys[i]), was[i] ? 0 : 1) << kCheckKeys[i];
  EXPECT_EQ(again->getStr(setting::kDateConversion), "date(x)");
  EXPECT_EQ(again->getInt(setting::kLogLevel), 1);
  EXPECT_EQ(again->getStr(setting::kLogFilePath), dir.File("second.log"));
  EXPECT_EQ(again->getInt(setting::kJobs), 3);

  SettingsPageView page(*again, log, kProgram);
  page.Activate();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(page.findChild<QCheckBox*>(kCheckKeys[i])->isChecked(), !was[i]) << kCheckKeys[i];
  auto* date = page.findChild<QComboBox*>("dateConversion");
  EXPECT_EQ(date->currentText(), "date(x)");
  // A stored conversion that differs from the fixed entry is added after it, which makes two
  // entries.
  ASSERT_EQ(date->count(), 2);
  EXPECT_EQ(date->itemText(0), kFixed);
  EXPECT_EQ(date->itemText(1), "date(x)");
  EXPECT_EQ(page.findChild<QComboBox*>("logLevel")->currentIndex(), 1);
  EXPECT_EQ(page.findChild<QLineEdit*>("logFilePath")->text().toStdString(), dir.File("second.log"));
  EXPECT_EQ(page.findChild<QSpinBox*>("Jobs")->value(), 3);

  EXPECT_EQ(log.FilePath(), dir.File("second.log"));
  EXPECT_EQ(log.Level(), 1);
  // "after" must be missing from the first file and present in the second: the log has moved, and
  // does not write to both.
  const std::string first = ReadFile(dir.File("first.log"));
  const std::string second = ReadFile(dir.File("second.log"));
  EXPECT_NE(first.find("before"), std::string::npos);
  EXPECT_EQ(first.find("after"), std::string::npos) << first;
  EXPECT_NE(second.find("after"), std::string::npos) << second;
}

// Choosing the entry of the list makes it the current conversion.
TEST(SettingsPageViewTest, TheFixedEntryCanBeChosenFromTheList) {
  TempDir dir;
  auto s = Start(dir);
  // Leaving the page makes the log follow this path, so it is kept inside the test's folder.
  s->setStr(setting::kLogFilePath, dir.File("veldra.log"));
  CLog log;
  SettingsPageView page(*s, log, kProgram);
  page.Activate();
  auto* date = page.findChild<QComboBox*>("dateConversion");
  EXPECT_EQ(date->currentText(), "");  // the default: no conversion
  // Selecting an entry of an editable combo box also puts its text into the edit field.
  date->setCurrentIndex(0);
  page.Deactivate();
  EXPECT_EQ(Start(dir)->getStr(setting::kDateConversion), kFixed);
}

// A stored log level outside the list selects no entry, and leaving the
// page then stores -1 (no position), as the list holds none.
TEST(SettingsPageViewTest, ALogLevelOutsideTheListSelectsNothing) {
  TempDir dir;
  auto s = Start(dir);
  s->setStr(setting::kLogFilePath, dir.File("veldra.log"));
  // The list has only positions 0 and 1, so 5 matches no entry.
  s->setInt(setting::kLogLevel, 5);
  CLog log;
  SettingsPageView page(*s, log, kProgram);
  page.Activate();
  EXPECT_EQ(page.findChild<QComboBox*>("logLevel")->currentIndex(), -1);
  page.Deactivate();
  EXPECT_EQ(Start(dir)->getInt(setting::kLogLevel), -1);
}

// The "..." button: an open dialog titled "Select Log Location" for log
// files; the choice replaces the edit's text only, and is stored when the
// page is left.
TEST(SettingsPageViewTest, TheLogFileChoiceReplacesTheEditsText) {
  TempDir dir;
  auto s = Start(dir);
  s->setStr(setting::kLogFilePath, dir.File("veldra.log"));
  // The file is made first because an open dialog expects an existing one.
  ASSERT_TRUE(WriteFile(dir.File("chosen.log"), "old entries\n"));
  CLog log;
  SettingsPageView page(*s, log, kProgram);
  page.show();
  page.Activate();
  QString title, filters;
  // Set up before the click, since the modal dialog keeps the click from returning until it is
  // closed. Title and filters are copied out here, as the dialog is out of reach afterwards.
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    title = d->windowTitle();
    filters = d->nameFilters().join(";;");
    d->selectFile(QString::fromStdString(dir.File("chosen.log")));
    // Open, as the dialog's own button does.
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
  });
  QTest::mouseClick(page.findChild<QPushButton*>("chooseLogFile"), Qt::LeftButton);
  EXPECT_EQ(title, "Select Log Location");
  EXPECT_EQ(filters, "Log files (*.log);;All Files (*)");
  EXPECT_EQ(page.findChild<QLineEdit*>("logFilePath")->text().toStdString(), dir.File("chosen.log"));
  // The setting still holds the old path: until Deactivate, the choice lives in the edit alone.
  EXPECT_EQ(s->getStr(setting::kLogFilePath), dir.File("veldra.log"));

  // A cancelled dialog leaves the text alone.
  WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
  QTest::mouseClick(page.findChild<QPushButton*>("chooseLogFile"), Qt::LeftButton);
  EXPECT_EQ(page.findChild<QLineEdit*>("logFilePath")->text().toStdString(), dir.File("chosen.log"));

  page.Deactivate();
  EXPECT_EQ(s->getStr(setting::kLogFilePath), dir.File("chosen.log"));
  EXPECT_EQ(Start(dir)->getStr(setting::kLogFilePath), dir.File("chosen.log"));
}

// "&Load recent project at the program startup" unchecked on the page: the
// next start opens no project, unless one is named on the command line.
TEST(SettingsPageViewTest, WithoutLoadRecentProjectTheNextStartOpensNone) {
  TempDir dir;
  const std::string project = dir.File("last.vdp");
  // One [Rule1] section, hence the count of 1 once the project is open.
  ASSERT_TRUE(WriteFile(project, "[General]\nItems=1\n[Rule1]\ntable=t\ncolumn=c\nlevel=2\n"));
  ScriptedUi ui;
  GlobalSessions sessions;
  {
    auto s = Start(dir);
    s->setStr(setting::kLogFilePath, dir.File("veldra.log"));
    s->setStr(setting::kLastFile, project);
    ASSERT_TRUE(s->SaveData());
    // Still on: the last project opens.
    AppModel model(*s, ui, sessions, false);
    // An empty argument stands for a command line without a project, which leaves the decision to
    // the "LoadLastFile" option.
    model.OpenStartProject("");
    EXPECT_EQ(model.CurrentPath(), project);
    EXPECT_EQ(model.rules.Count(), 1u);

    CLog log;
    SettingsPageView page(*s, log, kProgram);
    page.show();
    page.Activate();
    auto* box = page.findChild<QCheckBox*>("LoadLastFile");
    ASSERT_TRUE(box->isChecked());
    ClickBox(box);
    page.Deactivate();
  }
  // The first settings object is gone with its block, so the unchecked option can only come from
  // the file.
  auto s = Start(dir);
  AppModel model(*s, ui, sessions, false);
  model.OpenStartProject("");
  EXPECT_EQ(model.CurrentPath(), "");
  EXPECT_EQ(model.rules.Count(), 0u);
  // A second model, so that the path found in it comes from the argument alone. A named project
  // opens even with the option off.
  AppModel named(*s, ui, sessions, false);
  named.OpenStartProject(project);
  EXPECT_EQ(named.CurrentPath(), project);
}

}  // namespace
