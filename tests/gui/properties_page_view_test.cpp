// The project properties page, for real: its controls and their places,
// the demo project loaded through the window's Load command (shown, not
// marked modified), a format chosen (marked), the save dialog whose filter
// follows the format chosen, and edits that survive saving and loading.
#include "gui/properties_page_view.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <vector>

#include "main_window_support.h"
#include "support/scripted_ui.h"
#include "support/session_ports.h"

namespace {

constexpr int kPropertiesPage = 7;

MainWindowOptions WithProject(const std::string& project) {
  MainWindowOptions o;
  o.switches.project = project;
  return o;
}

template <class T>
T* Child(QWidget* page, const char* name) {
  T* w = page->findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// The label whose buddy is `buddy`.
QLabel* LabelOf(QWidget* page, QWidget* buddy) {
  for (QLabel* l : page->findChildren<QLabel*>())
    if (l->buddy() == buddy) return l;
  return nullptr;
}

void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Chooses entry `index` of a format list as a person does: the list opened
// with the mouse, the entry picked with the keys.
void Choose(QComboBox* box, int index) {
  box->setFocus();
  while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
  while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
}

TEST(PropertiesPageViewTest, TheControlsTheirTextsAndPlaces) {
  TempDir dir;
  ProgramSettings settings;
  settings.SetFilePath(dir.File("veldra.ini"));
  ScriptedUi ui;
  NoSessionPort sessions;
  AppModel model(settings, ui, sessions, false);
  PropertiesPageView page(model);
  EXPECT_EQ(page.Caption(), "     Project Properties");
  EXPECT_EQ(page.HelpTopic(), "prprops.html");

  // Top to bottom, each control with its label.
  struct Row {
    const char* name;
    const char* label;
  };
  const Row rows[] = {
      {"description", "&Description :"}, {"author", "&Author :"},
      {"verifyFormat", "&Report Format :"}, {"verifyReport", "Report &File :"},
      {"maxReportRows", "Records per rule in HTML reports (0 = all):"},
      {"clearFormat", "R&eport Format :"}, {"clearReport", "Report Fi&le :"},
  };
  page.resize(620, 420);
  page.show();
  QApplication::processEvents();
  int last_y = -1;
  for (const Row& r : rows) {
    QWidget* w = Child<QWidget>(&page, r.name);
    ASSERT_NE(w, nullptr);
    QLabel* label = LabelOf(&page, w);
    ASSERT_NE(label, nullptr) << r.name;
    EXPECT_EQ(label->text(), r.label);
    EXPECT_GT(w->y(), last_y) << r.name;
    EXPECT_LT(label->x(), w->x()) << r.name;
    last_y = w->y();
  }
  auto* verify_heading = Child<QLabel>(&page, "verificationHeading");
  auto* clean_heading = Child<QLabel>(&page, "cleaningHeading");
  auto* note = Child<QLabel>(&page, "macrosNote");
  EXPECT_EQ(verify_heading->text(), "Verification Report");
  EXPECT_EQ(clean_heading->text(), "Cleaning Report");
  EXPECT_EQ(note->text(), "$DATE$ and $TIME$ macros can be used in the file names.");
  // The headings between their groups, the note last.
  EXPECT_LT(Child<QWidget>(&page, "author")->y(), verify_heading->y());
  EXPECT_LT(verify_heading->y(), Child<QWidget>(&page, "verifyFormat")->y());
  EXPECT_LT(Child<QWidget>(&page, "verifyReport")->y(), clean_heading->y());
  EXPECT_LT(clean_heading->y(), Child<QWidget>(&page, "clearFormat")->y());
  EXPECT_GT(note->y(), Child<QWidget>(&page, "clearReport")->y());
  for (QLabel* heading : {verify_heading, clean_heading}) {
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(QFontInfo(heading->font()).pixelSize(), QFontInfo(page.font()).pixelSize() + 3);
  }

  for (const char* name : {"verifyFormat", "clearFormat"}) {
    auto* box = Child<QComboBox>(&page, name);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "HTML");
    EXPECT_EQ(box->itemText(1), "Excel");
    EXPECT_EQ(box->itemText(2), "Text");
    EXPECT_EQ(box->currentIndex(), 0);
  }

  // The edits grow with the page's width; the "..." buttons keep their
  // width, beside their edit at the right edge.
  struct Grows {
    const char* edit;
    const char* button;
  };
  const Grows grows[] = {{"description", nullptr}, {"author", nullptr},
                         {"verifyReport", "chooseVerifyReport"},
                         {"clearReport", "chooseClearReport"}};
  std::vector<int> widths, button_widths, right_gaps;
  for (const Grows& g : grows) {
    widths.push_back(Child<QWidget>(&page, g.edit)->width());
    if (g.button == nullptr) continue;
    auto* button = Child<QPushButton>(&page, g.button);
    EXPECT_EQ(button->text(), "...");
    EXPECT_EQ(button->y(), Child<QWidget>(&page, g.edit)->y());
    button_widths.push_back(button->width());
    right_gaps.push_back(page.width() - button->geometry().right());
  }
  page.resize(900, 420);
  QApplication::processEvents();
  size_t b = 0;
  for (size_t i = 0; i < std::size(grows); ++i) {
    EXPECT_EQ(Child<QWidget>(&page, grows[i].edit)->width(), widths[i] + 280) << grows[i].edit;
    if (grows[i].button == nullptr) continue;
    auto* button = Child<QPushButton>(&page, grows[i].button);
    EXPECT_EQ(button->width(), button_widths[b]);
    EXPECT_EQ(page.width() - button->geometry().right(), right_gaps[b]);
    ++b;
  }
}

// The demo project comes in through the window's Load command: the page
// shows it and the project is not modified, also after the page is shown.
// A format chosen marks it; the "..." dialog then has that format's filter.
TEST(PropertiesPageViewTest, LoadShowsWithoutMarkingAndAFormatChangeMarks) {
  WindowFixture f;
  const std::string project = MakeDemoProject(f.dir, "verify-demo.vdp");
  ASSERT_TRUE(f.Make());
  {
    ModalAnswerer answer;
    answer.fileToChoose = QString::fromStdString(project);
    f.window->LoadProjectCommand();
    ASSERT_EQ(answer.seen, QStringList("Load Project from: (dialog)"));
  }
  ASSERT_EQ(f.model->CurrentPath(), project);
  f.window->ShowPageIndex(kPropertiesPage);
  ASSERT_EQ(f.window->CurrentPage(), kPropertiesPage);
  Page* page = f.window->PageAt(kPropertiesPage);
  ASSERT_NE(qobject_cast<PropertiesPageView*>(page), nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(Child<QLineEdit>(page, "description")->text(),
            "Verification demo: what is wrong in the shop's customers and orders.");
  EXPECT_EQ(Child<QLineEdit>(page, "author")->text(), "QOR Data Veldra demo");
  EXPECT_EQ(Child<QLineEdit>(page, "verifyReport")->text(), "out/verification-report.html");
  EXPECT_EQ(Child<QLineEdit>(page, "clearReport")->text(), "");
  EXPECT_EQ(Child<QComboBox>(page, "verifyFormat")->currentIndex(), 0);
  EXPECT_EQ(f.model->Modified(), 0);
  EXPECT_FALSE(f.window->windowTitle().contains("*")) << f.window->windowTitle().toStdString();

  // The verification report as Excel: the project is changed.
  auto* format = Child<QComboBox>(page, "verifyFormat");
  Activate(f.window.get());
  Choose(format, 1);
  ASSERT_EQ(format->currentText(), "Excel");
  EXPECT_EQ(f.model->properties.verifyFormat, 1);
  EXPECT_EQ(f.model->Modified(), 1);
  EXPECT_TRUE(f.window->windowTitle().endsWith(" *]")) << f.window->windowTitle().toStdString();

  // "..." offers Excel files now, though the file says HTML; the name box
  // is empty and the dialog opens in the report's folder (out/ beside the
  // project).
  const QString chosen = QString::fromStdString(f.dir.File("out/checked.xls"));
  {
    ModalAnswerer answer;
    answer.fileToChoose = chosen;
    QTest::mouseClick(Child<QPushButton>(page, "chooseVerifyReport"), Qt::LeftButton);
    ASSERT_EQ(answer.fileDialogs.size(), 1);
    const ModalAnswerer::FileDialogSeen& d = answer.fileDialogs[0];
    EXPECT_EQ(d.title, "Save Verification Report to");
    EXPECT_EQ(d.filters, QStringList({"Excel spreadsheets (*.xls)", "All Files (*)"}));
    EXPECT_EQ(d.suffix, "xls");
    EXPECT_EQ(d.name, "");
    EXPECT_EQ(d.folder, QFileInfo(QString::fromStdString(f.dir.File("out"))).absoluteFilePath());
  }
  EXPECT_EQ(Child<QLineEdit>(page, "verifyReport")->text(), chosen);
  EXPECT_EQ(f.model->properties.verifyReport, chosen.toStdString());

  // The cleaning group's dialog follows its own list: Text.
  Choose(Child<QComboBox>(page, "clearFormat"), 2);
  {
    ModalAnswerer answer;  // cancelled
    QTest::mouseClick(Child<QPushButton>(page, "chooseClearReport"), Qt::LeftButton);
    ASSERT_EQ(answer.fileDialogs.size(), 1);
    EXPECT_EQ(answer.fileDialogs[0].title, "Save Clearing Report to");
    EXPECT_EQ(answer.fileDialogs[0].filters, QStringList({"Text files (*.txt)", "All Files (*)"}));
    EXPECT_EQ(answer.fileDialogs[0].suffix, "txt");
  }
  EXPECT_EQ(Child<QLineEdit>(page, "clearReport")->text(), "");

  // Loading a file again replaces what the page shows, unmarked: the
  // project as saved (HTML), not the Excel chosen since.
  {
    ModalAnswerer answer(QMessageBox::No);  // discard the changes
    answer.fileToChoose = QString::fromStdString(project);
    f.window->LoadProjectCommand();
  }
  EXPECT_EQ(format->currentIndex(), 0);
  EXPECT_EQ(Child<QLineEdit>(page, "verifyReport")->text(), "out/verification-report.html");
  EXPECT_EQ(f.model->Modified(), 0);
  EXPECT_FALSE(f.window->windowTitle().contains("*"));
}

// Everything typed and chosen on the page is in the file the window saves
// and on the page of a window that loads it.
TEST(PropertiesPageViewTest, EditsSurviveSavingAndLoading) {
  WindowFixture f;
  const std::string project = MakeDemoProject(f.dir, "verify-demo.vdp");
  const std::string saved = f.dir.File("edited.vdp");
  ASSERT_TRUE(f.Make(WithProject(project)));
  f.window->ShowPageIndex(kPropertiesPage);
  Page* page = f.window->PageAt(kPropertiesPage);
  Activate(f.window.get());
  TypeInto(Child<QLineEdit>(page, "description"), "Shop checks; \"every\" row = 100%");
  EXPECT_EQ(f.model->Modified(), 1);
  TypeInto(Child<QLineEdit>(page, "author"), "Ann Lee");
  TypeInto(Child<QLineEdit>(page, "verifyReport"), "out/v_$DATE$_$TIME$.txt");
  TypeInto(Child<QLineEdit>(page, "clearReport"), "out/c_$DATE$.xls");
  Choose(Child<QComboBox>(page, "verifyFormat"), 2);
  Choose(Child<QComboBox>(page, "clearFormat"), 1);
  auto* rows = Child<QSpinBox>(page, "maxReportRows");
  EXPECT_EQ(rows->value(), 1000);
  EXPECT_EQ(rows->minimum(), 0);
  EXPECT_EQ(rows->maximum(), 100000000);
  rows->setFocus();
  rows->selectAll();
  QTest::keyClicks(rows, "250");
  QTest::keyClick(rows, Qt::Key_Return);
  EXPECT_EQ(f.model->properties.maxReportRows, 250);
  {
    ModalAnswerer answer;
    answer.fileToChoose = QString::fromStdString(saved);
    f.window->SaveProjectAsCommand();
  }
  ASSERT_EQ(f.model->CurrentPath(), saved);
  EXPECT_EQ(f.model->Modified(), 0);
  const std::string text = ReadFile(saved);
  for (const char* line : {"Format1=2", "Format2=1", "Author=Ann Lee",
                           "Note=Shop checks; \"every\" row = 100%",
                           "VerifyReport=out/v_$DATE$_$TIME$.txt", "ClearReport=out/c_$DATE$.xls",
                           "MaxReportRows=250"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  f.Destroy();

  WindowFixture g;
  // The saved file's relative database path is beside it, as the demo's.
  MakeDemoProject(g.dir, "verify-demo.vdp");
  std::filesystem::copy_file(saved, g.dir.File("edited.vdp"));
  ASSERT_TRUE(g.Make(WithProject(g.dir.File("edited.vdp"))));
  g.window->ShowPageIndex(kPropertiesPage);
  Page* again = g.window->PageAt(kPropertiesPage);
  EXPECT_EQ(Child<QLineEdit>(again, "description")->text(), "Shop checks; \"every\" row = 100%");
  EXPECT_EQ(Child<QLineEdit>(again, "author")->text(), "Ann Lee");
  EXPECT_EQ(Child<QLineEdit>(again, "verifyReport")->text(), "out/v_$DATE$_$TIME$.txt");
  EXPECT_EQ(Child<QLineEdit>(again, "clearReport")->text(), "out/c_$DATE$.xls");
  EXPECT_EQ(Child<QComboBox>(again, "verifyFormat")->currentText(), "Text");
  EXPECT_EQ(Child<QComboBox>(again, "clearFormat")->currentText(), "Excel");
  EXPECT_EQ(Child<QSpinBox>(again, "maxReportRows")->value(), 250);
  EXPECT_EQ(g.model->Modified(), 0);
}

}  // namespace
