// The SQL console page, its real widgets on the offscreen platform over real
// SQLite files: Ctrl+Enter and F5 run what was typed, a million-row result
// is shown without being read, the many-rows note, an error in the message
// line, the page disabled during a run, "ConsoleSQL" kept across pages and
// sessions, and the colouring by the session's dialect.

#include "gui/sql_console_page.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <memory>
#include <string>

#include "app/app_model.h"
#include "app/program_settings.h"
#include "app/sql_console.h"
#include "common/db.h"
#include "gui/sql_highlighter.h"
#include "support/temp_dir.h"

namespace {

// A SQLite file with table n (id 1..rows), made without the code under test.
std::string Numbers(const TempDir& dir, int rows) {
  const std::string file = dir.File("n.db");
  sqlite3* h = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
  const std::string sql =
      "create table n (id integer primary key, name text);"
      "with recursive c(i) as (select 1 union all select i + 1 from c where i < " +
      std::to_string(rows) + ") insert into n select i, 'n' || i from c;";
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
  return file;
}

std::unique_ptr<CDB> Open(const std::string& file) {
  std::unique_ptr<CDB> db = CDB::newDB(DS_SQLITE);
  CONN_INFO info;
  info.dsType = DS_SQLITE;
  info.mode = 1;
  info.connectionString = "Database=" + file;
  if (!CDB::isOK(db->Connect(info))) ADD_FAILURE() << "connect: " << db->LastError;
  return db;
}

// A page on its own window, shown and active, over a fresh database and
// fresh settings.
class SqlConsolePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.SetFilePath(dir.File("veldra.ini"));
    settings.LoadData();
    page = std::make_unique<SqlConsolePage>(settings, [this] { return session.get(); });
    page->resize(800, 600);
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    editor = page->findChild<QPlainTextEdit*>("sqlEditor");
    grid = page->findChild<QTableView*>("resultGrid");
    message = page->findChild<QLabel*>("messageLine");
    note = page->findChild<QLabel*>("resultNote");
    run = page->findChild<QPushButton*>("runButton");
    ASSERT_TRUE(editor && grid && message && note && run);
  }
  void TearDown() override { page.reset(); }

  // Types `sql` into the empty editor, as a person would.
  void Type(const QString& sql) {
    editor->clear();
    editor->setFocus();
    QTest::keyClicks(editor, sql);
  }
  int Rows() const { return grid->model()->rowCount(); }
  QString Cell(int row, int column) const {
    return grid->model()->data(grid->model()->index(row, column)).toString();
  }
  // Scrolls the grid to its last row, as dragging the scroll bar down does.
  void ScrollToEnd() {
    QApplication::processEvents();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QApplication::processEvents();
  }

  TempDir dir;
  ProgramSettings settings;
  std::unique_ptr<CDB> session;
  std::unique_ptr<SqlConsolePage> page;
  QPlainTextEdit* editor = nullptr;
  QTableView* grid = nullptr;
  QLabel* message = nullptr;
  QLabel* note = nullptr;
  QPushButton* run = nullptr;
};

TEST_F(SqlConsolePageTest, CtrlEnterAndF5RunWhatWasTyped) {
  session = Open(Numbers(dir, 3));
  EXPECT_EQ(page->Caption(), " SQL Console");
  EXPECT_EQ(page->HelpTopic(), "runsql.html");
  EXPECT_TRUE(QFontInfo(editor->font()).fixedPitch());

  Type("select id, name from n order by id");
  QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_EQ(Rows(), 3) << message->text().toStdString();
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "name");
  EXPECT_EQ(Cell(2, 1), "n3");
  EXPECT_EQ(editor->toPlainText(), "select id, name from n order by id") << "Ctrl+Enter typed no line";
  EXPECT_EQ(note->text(), "3 rows.");

  Type("select count(*) as c from n");
  QTest::keyClick(editor, Qt::Key_F5);
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 0), "3");

  // The keypad's Enter with Ctrl, and the Run button.
  Type("select 7");
  QTest::keyClick(editor, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(Cell(0, 0), "7");
  Type("select 8");
  QTest::mouseClick(run, Qt::LeftButton);
  EXPECT_EQ(Cell(0, 0), "8");

  // F5 from the grid too; with a selection only the selection runs.
  editor->setPlainText("select 1;\nselect 2");
  QTextCursor cursor = editor->textCursor();
  cursor.setPosition(10);
  cursor.setPosition(18, QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F5);
  EXPECT_EQ(Cell(0, 0), "2");
  EXPECT_EQ(message->text(), "");
}

TEST_F(SqlConsolePageTest, AMillionRowsAreShownWithoutReadingThemAll) {
  session = Open(Numbers(dir, 1));
  Type("with recursive c(i) as (select 1 union all select i + 1 from c where i < 1000000) select i from c");
  QTest::keyClick(editor, Qt::Key_F5);
  QApplication::processEvents();
  const size_t block = console_limits::kFetchBlock;
  EXPECT_GE(page->Console().RowsRead(), 1u);
  EXPECT_LE(page->Console().RowsRead(), 2 * block) << "showing the result read more than it showed";
  EXPECT_FALSE(page->Console().AllRead());
  EXPECT_EQ(static_cast<size_t>(Rows()), page->Console().RowsRead());

  const size_t before = page->Console().RowsRead();
  ScrollToEnd();
  EXPECT_GT(page->Console().RowsRead(), before) << "scrolling to the end reads the next block";
  EXPECT_LE(page->Console().RowsRead(), before + 2 * block);
  EXPECT_EQ(static_cast<size_t>(Rows()), page->Console().RowsRead());
  EXPECT_EQ(Cell(Rows() - 1, 0).toStdString(), std::to_string(Rows()));
  EXPECT_FALSE(note->text().contains("More than 10,000 rows"));
}

TEST_F(SqlConsolePageTest, TheManyRowsNoteAppearsPastTenThousand) {
  session = Open(Numbers(dir, 20000));
  Type("select id from n");
  QTest::keyClick(editor, Qt::Key_F5);
  // Each scroll to the end reads one more block; 10,000 rows take about 40.
  for (int i = 0; i < 200 && page->Console().RowsRead() <= console_limits::kManyRows; ++i) {
    EXPECT_FALSE(note->text().contains("More than 10,000 rows were read")) << note->text().toStdString();
    ScrollToEnd();
  }
  ASSERT_GT(page->Console().RowsRead(), console_limits::kManyRows);
  EXPECT_LE(page->Console().RowsRead(), console_limits::kManyRows + console_limits::kFetchBlock);
  EXPECT_TRUE(note->isVisible());
  EXPECT_TRUE(note->text().contains(console_text::kManyRowsNote)) << note->text().toStdString();
}

TEST_F(SqlConsolePageTest, AnErrorIsShownInRedUnderTheEditor) {
  session = Open(Numbers(dir, 3));
  Type("select id from n");
  QTest::keyClick(editor, Qt::Key_F5);
  ASSERT_EQ(Rows(), 3);
  Type("select id from missing");
  QTest::keyClick(editor, Qt::Key_F5);
  EXPECT_TRUE(message->text().contains("no such table: missing")) << message->text().toStdString();
  EXPECT_TRUE(message->property("error").toBool());
  EXPECT_TRUE(message->styleSheet().contains("color"));
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(grid->model()->columnCount(), 0);
  EXPECT_FALSE(note->isVisible());

  Type("update n set name = 'x' where id < 3");
  QTest::keyClick(editor, Qt::Key_F5);
  EXPECT_EQ(message->text(), "2 rows affected.");
  EXPECT_FALSE(message->property("error").toBool());
  EXPECT_EQ(message->styleSheet(), "");

  // Without a connection: a message, no crash.
  session.reset();
  QTest::keyClick(editor, Qt::Key_F5);
  EXPECT_EQ(message->text(), console_text::kNotConnected);
  EXPECT_TRUE(message->property("error").toBool());
}

TEST_F(SqlConsolePageTest, DisabledWhileRulesAreExecuted) {
  session = Open(Numbers(dir, 2000));
  Type("select id from n");
  QTest::keyClick(editor, Qt::Key_F5);
  const int shown = Rows();
  ASSERT_GT(shown, 0);
  page->SetRunning(true);
  EXPECT_FALSE(editor->isEnabled());
  EXPECT_FALSE(run->isEnabled());
  EXPECT_FALSE(grid->isEnabled());
  EXPECT_FALSE(grid->model()->canFetchMore(QModelIndex()));
  EXPECT_EQ(Rows(), shown) << "the rows read stay";
  EXPECT_EQ(message->text(), console_text::kResultClosed);
  page->RunStatements();  // a key that still arrives
  EXPECT_EQ(message->text(), app_text::kRefusedWhileRunning);
  page->SetRunning(false);
  EXPECT_TRUE(editor->isEnabled());
  EXPECT_TRUE(run->isEnabled());
  editor->setFocus();  // the person clicks into the editor again
  QTest::keyClick(editor, Qt::Key_F5);
  EXPECT_TRUE(grid->model()->canFetchMore(QModelIndex()));
  EXPECT_EQ(message->text(), "");
}

TEST_F(SqlConsolePageTest, TheTextIsKeptInConsoleSqlAcrossPagesAndSessions) {
  settings.setStr(setting::kConsoleSQL, "select 42;\n-- a note\tand a tab");
  page->Activate();
  EXPECT_EQ(editor->toPlainText(), "select 42;\n-- a note\tand a tab");
  Type("select '");
  editor->insertPlainText("é");  // as an input method gives it
  QTest::keyClicks(editor, "' as e;");
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, "select 2");
  page->Deactivate();
  EXPECT_EQ(settings.getStr(setting::kConsoleSQL), "select 'é' as e;\nselect 2");
  ASSERT_TRUE(settings.SaveData());

  // The next start of the program.
  ProgramSettings next;
  next.SetFilePath(dir.File("veldra.ini"));
  ASSERT_TRUE(next.LoadData());
  SqlConsolePage again(next, [] { return static_cast<CDB*>(nullptr); });
  again.Activate();
  EXPECT_EQ(again.findChild<QPlainTextEdit*>("sqlEditor")->toPlainText(), "select 'é' as e;\nselect 2");
}

// The format ranges the highlighter gave block `n` of the editor, as
// "kind letter per character" (p plain, k keyword, n number, s string, q
// name, c comment).
QString BlockKinds(QPlainTextEdit* editor, int n) {
  const QTextBlock block = editor->document()->findBlockByNumber(n);
  QString kinds(block.length() - 1, QLatin1Char('p'));
  const char letters[] = "pknsqc";
  for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
    for (int k = 0; k < 6; ++k) {
      if (SqlHighlighter::Format(static_cast<SqlTokenKind>(k)) == r.format) {
        for (int i = r.start; i < r.start + r.length && i < kinds.size(); ++i) kinds[i] = QLatin1Char(letters[k]);
      }
    }
  }
  return kinds;
}

TEST_F(SqlConsolePageTest, ColoursFollowTheTextAndTheDialect) {
  editor->setPlainText("select 'a', 1 -- c\nfrom t");
  EXPECT_EQ(BlockKinds(editor, 0), "kkkkkkpsssppnpcccc");
  EXPECT_EQ(BlockKinds(editor, 1), "kkkkpp");

  // A comment opened on one line colours the next ones until it ends.
  editor->setPlainText("select /* a\nb\nc */ 2");
  EXPECT_EQ(BlockKinds(editor, 1), "c");
  EXPECT_EQ(BlockKinds(editor, 2), "ccccpn");
  QTextCursor cursor(editor->document()->findBlockByNumber(0));
  cursor.setPosition(7);
  cursor.setPosition(9, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();  // the "/*" goes
  EXPECT_EQ(BlockKinds(editor, 1), "p");
  EXPECT_EQ(BlockKinds(editor, 2), "pppppn");

  // A dollar quote is a string in PostgreSQL only.
  editor->setPlainText("select $$it's$$");
  auto* highlighter = editor->document()->findChild<SqlHighlighter*>();
  ASSERT_NE(highlighter, nullptr);
  EXPECT_EQ(BlockKinds(editor, 0), "kkkkkkpppppssss");
  highlighter->SetDialect(SqlDialectInfo::Postgres(true));
  EXPECT_EQ(BlockKinds(editor, 0), "kkkkkkpssssssss");
}

}  // namespace
