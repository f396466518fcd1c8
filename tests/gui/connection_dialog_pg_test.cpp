// The connection dialog against the PostgreSQL test server: through the
// fixture's data source and through the driver with a connection string;
// Test shows the driver manager's and the server's messages; a password
// holding ';' and '}' logs in, and neither it nor a wrong one reaches the
// settings or the log.
#include "gui/connection_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "app/app_model.h"
#include "app/connection_commands.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "common/conn_string.h"
#include "common/db.h"
#include "common/log.h"
#include "common/sessions.h"
#include "gui/connection_dialog_support.h"
#include "support/pg.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// The test server's login in the pieces the dialog asks for: `attributes` is connection string
// text without the user and password, which have fields of their own.
struct Server {
  std::string attributes, user, password;
};

// Takes the fixture's connection string apart and rebuilds the part for the attributes field, for
// example "Server=h;Port=5432;Database=d". A missing part is recorded as a failure and stays
// empty, but the function still returns.
Server FixtureServer() {
  const std::string conn = testpg::ConnectionString();
  Server s;
  std::string host, port, database;
  EXPECT_TRUE(connstr::Find(conn, {"Server"}, host));
  EXPECT_TRUE(connstr::Find(conn, {"Port"}, port));
  EXPECT_TRUE(connstr::Find(conn, {"Database"}, database));
  EXPECT_TRUE(connstr::Find(conn, {"UID"}, s.user));
  EXPECT_TRUE(connstr::Find(conn, {"PWD"}, s.password));
  s.attributes = "Server=" + host + ";Port=" + port + ";Database=" + database;
  return s;
}

// Clicks near the left edge rather than in the middle, because a radio button stretched by its
// layout reacts only on its indicator and label. A width of 300 gives x = 10, a width of 12 gives
// x = 6.
void Click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  const QPoint at(std::min(10, widget->width() / 2), widget->height() / 2);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Clears first because key clicks add to the text already there. Key events take the path of a
// user's typing, which setText would bypass.
void Type(QLineEdit* edit, const std::string& text) {
  ASSERT_NE(edit, nullptr);
  edit->clear();
  QTest::keyClicks(edit, QString::fromStdString(text));
}

// Picks `name` from a combo's list; fails when it is not listed.
void Pick(QComboBox* combo, const char* name) {
  // A failed ASSERT returns from this helper only; the calling test goes on with the failure
  // recorded.
  ASSERT_NE(combo, nullptr);
  const int at = combo->findText(name);
  ASSERT_GE(at, 0) << name << " is not listed";
  combo->setCurrentIndex(at);
}

// Fills the driver kind's fields for the test server.
void FillDriver(ConnectionDialog& dialog, const Server& server, const std::string& user,
                const std::string& password) {
  // The kind comes first, then the fields that belong to it.
  Click(Child<QRadioButton>(&dialog, "driverKind"));
  Pick(Child<QComboBox>(&dialog, "driverCombo"), "PostgreSQL ANSI");
  Type(Child<QLineEdit>(&dialog, "attributesEdit"), server.attributes);
  Type(Child<QLineEdit>(&dialog, "userEdit"), user);
  Type(Child<QLineEdit>(&dialog, "passwordEdit"), password);
}

// The resulting string is just the DSN, without user or password, so the login has to come from
// the data source itself. The owner travels in its own field and not in the connection string.
TEST(ConnectionDialogPgTest, ReachesTheServerThroughTheDataSource) {
  ConnectionDialog dialog;
  CONN_INFO info;
  const bool ok = AskWithScript(dialog, info, [&] {
    Click(Child<QRadioButton>(&dialog, "dsnKind"));
    Pick(Child<QComboBox>(&dialog, "dataSourceCombo"), "veldra_test");
    EXPECT_EQ(Child<QLabel>(&dialog, "dataSourceNote")->text(), "Driver: PostgreSQL ANSI (system data source)");
    EXPECT_EQ(ClickTest(dialog), "Connected successfully.");
    Type(Child<QLineEdit>(&dialog, "ownerEdit"), "public");
    ClickOk(dialog);
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(info.dsType, DS_ODBC);
  EXPECT_EQ(info.connectionString, "DSN=veldra_test");
  EXPECT_EQ(info.owner, "public");
  // A fresh session made from the returned info alone shows that it is enough to connect without
  // the dialog.
  std::unique_ptr<CDB> session = CDB::newDB(info.dsType);
  EXPECT_TRUE(CDB::isOK(session->Connect(info))) << session->LastError;
}

TEST(ConnectionDialogPgTest, ReachesTheServerThroughTheDriverAndAConnectionString) {
  const Server server = FixtureServer();
  ConnectionDialog dialog;
  CONN_INFO info;
  const bool ok = AskWithScript(dialog, info, [&] {
    FillDriver(dialog, server, server.user, server.password);
    EXPECT_EQ(Child<QLabel>(&dialog, "driverNote")->text(), "PostgreSQL ODBC driver (ANSI version)");
    EXPECT_EQ(ClickTest(dialog), "Connected successfully.");
    ClickOk(dialog);
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(info.dsType, DS_ODBC);
  // The password is expected as connstr::Append writes it, so this comparison holds for whatever
  // characters the fixture's password has. The order is fixed: driver, attributes, UID, PWD.
  EXPECT_EQ(info.connectionString,
            connstr::Append("DRIVER={PostgreSQL ANSI};" + server.attributes + ";UID=" + server.user, "PWD",
                            server.password));
  std::unique_ptr<CDB> session = CDB::newDB(info.dsType);
  EXPECT_TRUE(CDB::isOK(session->Connect(info))) << session->LastError;
}

TEST(ConnectionDialogPgTest, TestShowsTheDriverManagersAndTheServersMessages) {
  const Server server = FixtureServer();
  ConnectionDialog dialog;
  // Shown directly instead of through AskWithScript, as this test only presses Test and never
  // accepts the dialog.
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  Click(Child<QRadioButton>(&dialog, "dsnKind"));
  // Pick would fail here, since the name is meant to be absent from the list.
  Child<QComboBox>(&dialog, "dataSourceCombo")->setCurrentText("veldra_no_such_dsn");
  EXPECT_EQ(Child<QLabel>(&dialog, "dataSourceNote")->text(), "Not a data source the driver manager lists");
  QString shown = ClickTest(dialog);
  EXPECT_TRUE(shown.contains("Data source name not found")) << shown.toStdString();

  // Part of the real password behind a prefix: certain to differ from it, and distinctive enough
  // to search for in the message below.
  const std::string wrong = "wrong-" + server.password.substr(0, 6);
  FillDriver(dialog, server, server.user, wrong);
  shown = ClickTest(dialog);
  EXPECT_TRUE(shown.contains(QString::fromStdString("password authentication failed for user \"" +
                                                    server.user + "\"")))
      << shown.toStdString();
  EXPECT_FALSE(shown.contains(QString::fromStdString(wrong)));
}

// Follows one awkward password through the whole path: the dialog's test, a real connect, the
// remembered connection, and a second round with a wrong password. Afterwards the settings file,
// the log and the texts shown are searched for traces of either one.
TEST(ConnectionDialogPgTest, APasswordWithSemicolonAndBraceLogsInAndIsWrittenNowhere) {
  const Server server = FixtureServer();
  const std::string role = "veldra_dialog_braces";
  // In a connection string ';' ends an attribute and '}' ends a braced value, so the login works
  // only if both are escaped. The wrong password differs in its last character alone.
  const std::string password = "se;cr}et{=x";
  const std::string wrong = "se;cr}et{=y";
  // The role is created only if absent, but its password is set on each run, so the test can be
  // repeated on the same server.
  ASSERT_EQ(testpg::Psql("do $$ begin if not exists (select from pg_roles where rolname = '" + role +
                         "') then create role " + role + " login; end if; end $$;\n" + "alter role " + role +
                         " password '" + password + "';\n"),
            0);

  // The program's own settings and log, in a folder of this test.
  TempDir dir;
  const std::string old_log = theLog.FilePath();
  theLog.SetFilePath(dir.File("veldra.log"));
  theLog.Bug("connection dialog test starts", "ConnectionDialogPgTest");
  ProgramSettings settings;
  settings.SetFilePath(dir.File("veldra.ini"));
  ScriptedUi ui;
  ReplaceSessions(DS_SQLITE);
  GlobalSessions sessions;
  // Locals are destroyed in reverse order, so the settings, ui and sessions outlive the model and
  // commands built on them.
  AppModel model{settings, ui, sessions, false};
  ConnectionCommands commands{model, sessions, [] { return false; }, false};

  ConnectionDialog dialog(nullptr, &ui);
  CONN_INFO info;
  ASSERT_TRUE(AskWithScript(dialog, info, [&] {
    FillDriver(dialog, server, role, password);
    EXPECT_EQ(ClickTest(dialog), "Connected successfully.");
    ClickOk(dialog);
  }));
  // The dialog only hands back the info; connecting through the commands is what makes
  // LastConnection have something to offer.
  ASSERT_EQ(commands.Connect(info), ConnectionCommands::Outcome::kConnected) << sessions.LastError();
  EXPECT_TRUE(sessions.Connected());

  // Opened on the remembered connection: everything but the password.
  CONN_INFO again = commands.LastConnection();
  // This prefix stops before the '}', so it would be found even if the brace had been doubled by
  // escaping.
  EXPECT_EQ(again.connectionString.find("se;cr"), std::string::npos);
  QString failure;
  ASSERT_TRUE(AskWithScript(dialog, again, [&] {
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "driverKind")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(&dialog, "userEdit")->text().toStdString(), role);
    EXPECT_TRUE(Child<QLineEdit>(&dialog, "passwordEdit")->text().isEmpty());
    Type(Child<QLineEdit>(&dialog, "passwordEdit"), wrong);
    failure = ClickTest(dialog);
    // OK is accepted although the test just failed, which lets the wrong password reach the real
    // connect below.
    ClickOk(dialog);
  }));
  EXPECT_TRUE(failure.contains("password authentication failed")) << failure.toStdString();
  EXPECT_EQ(commands.Connect(again), ConnectionCommands::Outcome::kFailed);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().caption, "Connection error");
  EXPECT_NE(ui.messages.back().text.find("password authentication failed"), std::string::npos);

  // The session is closed and the settings are saved before the files are read, so the search sees
  // their final content.
  DisconnectSessions();
  settings.SaveData();
  theLog.Bug("connection dialog test ends", "ConnectionDialogPgTest");
  const std::string settings_file = ReadFile(dir.File("veldra.ini"));
  const std::string log_file = ReadFile(dir.File("veldra.log"));
  // Put back before the checks, so later tests do not log into this test's temporary folder.
  theLog.SetFilePath(old_log);
  // This check and the next keep the search honest: an empty settings file or log would hold no
  // password either.
  EXPECT_NE(settings_file.find(role), std::string::npos) << "the connection was not remembered";
  EXPECT_NE(log_file.find("connection dialog test ends"), std::string::npos) << "the log was not written";
  std::vector<std::string> everything_shown{failure.toStdString()};
  for (const auto& m : ui.messages) everything_shown.push_back(m.text);
  for (const auto& s : ui.statuses) everything_shown.push_back(s);
  // The fragment "cr}et" catches a partial leak: a value cut at the ';' would leave "cr}et{=x",
  // which a search for the full password misses.
  for (const std::string& secret : {password, wrong, std::string("cr}et")}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(settings_file.find(secret), std::string::npos) << settings_file;
    EXPECT_EQ(log_file.find(secret), std::string::npos) << log_file;
    for (const std::string& text : everything_shown) EXPECT_EQ(text.find(secret), std::string::npos) << text;
  }
}

}  // namespace
