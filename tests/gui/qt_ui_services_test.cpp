// The window's UiServices with the real dialogs.
#include "gui/qt_ui_services.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "main_window_support.h"
#include "support/temp_dir.h"

namespace {

TEST(QtUiServicesTest, AMessageBoxAnswersWithTheButtonPressed) {
  using B = QMessageBox::StandardButton;
  struct Case {
    MsgButtons buttons;
    B press;
    MsgAnswer want;
  };
  const Case cases[] = {
      {MsgButtons::kOk, QMessageBox::Ok, MsgAnswer::kOk},
      {MsgButtons::kOkCancel, QMessageBox::Ok, MsgAnswer::kOk},
      {MsgButtons::kOkCancel, QMessageBox::Cancel, MsgAnswer::kCancel},
      {MsgButtons::kYesNo, QMessageBox::Yes, MsgAnswer::kYes},
      {MsgButtons::kYesNo, QMessageBox::No, MsgAnswer::kNo},
      {MsgButtons::kYesNoCancel, QMessageBox::Yes, MsgAnswer::kYes},
      {MsgButtons::kYesNoCancel, QMessageBox::No, MsgAnswer::kNo},
      {MsgButtons::kYesNoCancel, QMessageBox::Cancel, MsgAnswer::kCancel},
      // Closed without a button: the cautious answer.
      {MsgButtons::kYesNo, QMessageBox::Ok, MsgAnswer::kNo},
  };
  QtUiServices ui;
  for (const Case& c : cases) {
    // The answerer must exist before Message is called, because the call gives its result only
    // once the box has been answered. A new one each round keeps `seen` down to the one box of
    // this case, recorded as caption, colon and text.
    ModalAnswerer answer(c.press);
    EXPECT_EQ(ui.Message("text", "Caption", MsgIcon::kQuestion, c.buttons), c.want);
    EXPECT_EQ(answer.seen, QStringList("Caption: text"));
  }
  const std::pair<MsgIcon, QMessageBox::Icon> icons[] = {
      {MsgIcon::kNone, QMessageBox::NoIcon},
      {MsgIcon::kInformation, QMessageBox::Information},
      {MsgIcon::kWarning, QMessageBox::Warning},
      {MsgIcon::kError, QMessageBox::Critical},
      {MsgIcon::kQuestion, QMessageBox::Question}};
  for (const auto& [icon, want] : icons) {
    ModalAnswerer answer;
    ui.Message("t", "c", icon, MsgButtons::kOk);
    // Stops the test here when no box or more than one was recorded, since the next line reads the
    // first entry.
    ASSERT_EQ(answer.icons.size(), 1);
    EXPECT_EQ(answer.icons[0], want);
  }
}

TEST(QtUiServicesTest, SaveFilePickerAddsTheDefaultExtension) {
  TempDir dir;
  QtUiServices ui;
  // A recognisable start value, so that the check after the cancelled pick can tell an untouched
  // path from one that was cleared.
  std::string path = "unchanged";
  {
    // The inner block ends this answerer's life before the choosing one is made, so the two never
    // overlap.
    ModalAnswerer cancel;
    EXPECT_FALSE(ui.PickSaveFile("Save Project Report to", "HTML documents (*.html)", "html", path));
    EXPECT_EQ(cancel.seen, QStringList("Save Project Report to: (dialog)"));
  }
  EXPECT_EQ(path, "unchanged");
  ModalAnswerer choose;
  // The chosen name has no extension; the "html" argument supplies it, so "report" comes back as
  // "report.html".
  choose.fileToChoose = QString::fromStdString(dir.File("report"));
  ASSERT_TRUE(ui.PickSaveFile("Save Project Report to", "HTML documents (*.html)", "html", path));
  EXPECT_EQ(path, dir.File("report.html"));
}

TEST(QtUiServicesTest, OpenFilePickerGivesAnExistingFile) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir.File("p.vdp"), "[General]\n"));
  QtUiServices ui;
  ModalAnswerer choose;
  choose.fileToChoose = QString::fromStdString(dir.File("p.vdp"));
  std::string path;
  ASSERT_TRUE(ui.PickOpenFile("Load Project from", "Data Veldra Projects (*.vdp)", path));
  EXPECT_EQ(path, dir.File("p.vdp"));
}

TEST(QtUiServicesTest, ALongTextOpensInOneReusedWindow) {
  QtUiServices ui;
  // No answerer is needed: the call returns while the window is still open, and the checks below
  // look at it on screen.
  ui.ShowText("Log", "first\nsecond\n");
  ASSERT_NE(ui.TextWindow(), nullptr);
  QDialog* window = ui.TextWindow();
  EXPECT_EQ(window->windowTitle(), "Log");
  EXPECT_TRUE(window->isVisible());
  auto* text = window->findChild<QPlainTextEdit*>("textWindowText");
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(text->toPlainText(), "first\nsecond\n");
  ui.ShowText("Log", "other");
  // The second text must land in the same dialog, and in the same text widget too, as the next
  // line reads it through the pointer found before the second call.
  EXPECT_EQ(ui.TextWindow(), window);
  EXPECT_EQ(text->toPlainText(), "other");
}

TEST(QtUiServicesTest, AMissingReportIsNotOpened) {
  TempDir dir;
  QtUiServices ui;
  EXPECT_FALSE(ui.OpenWithDefaultApp(dir.File("never-written.html")));
  EXPECT_FALSE(ui.OpenWithDefaultApp(""));
  EXPECT_FALSE(ui.OpenWithDefaultApp(dir.path()));  // a folder is no report
}

// Title, status and pages go to the window the services are given.
class Surface : public WindowSurface {
 public:
  void SetTitleText(const QString& t) override { title = t; }
  void SetStatusText(const QString& t) override { status = t; }
  void ShowPageIndex(int p) override { page = p; }
  QWidget* DialogOwner() override { return nullptr; }
  QString title, status;
  // Starts at -1 so that the 3 expected later can only come from a ShowPageIndex call.
  int page = -1;
};

TEST(QtUiServicesTest, TitleStatusAndPagesGoToTheWindow) {
  QtUiServices ui;
  ui.SetTitle("dropped");  // no window yet
  Surface s;
  ui.SetSurface(&s);
  ui.SetTitle("QOR Data Veldra [Untitled]");
  ui.SetStatus("Not connected");
  ui.ShowPage(3);
  EXPECT_EQ(s.title, "QOR Data Veldra [Untitled]");
  EXPECT_EQ(s.status, "Not connected");
  EXPECT_EQ(s.page, 3);
  // Detaching stops later calls from reaching the surface, so "after" leaves the old status in
  // place. It also matters for lifetime: `s` is declared after `ui` and therefore destroyed first.
  ui.SetSurface(nullptr);
  ui.SetStatus("after");
  EXPECT_EQ(s.status, "Not connected");
}

}  // namespace
