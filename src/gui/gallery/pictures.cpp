// The makers of the gallery's pictures, each over the demo (scene.h).
#include "gui/gallery/pictures.h"

#include <QPushButton>
#include <QString>

#include "app/app_model.h"
#include "app/application.h"
#include "app/global_sessions.h"
#include "app/help_files.h"
#include "common/log.h"
#include "common/sessions.h"
#include "gui/about_box.h"
#include "gui/connection_dialog.h"
#include "gui/gallery/scene.h"
#include "gui/gallery/studio.h"
#include "gui/gallery/picture.h"
#include "gui/help_window.h"
#include "gui/log_page_view.h"
#include "gui/rule_editor_dialog.h"
#include "gui/unique_key_dialog.h"
#include "gui/main_window.h"
#include "gui/qt_ui_services.h"
#include "gui/settings_page_view.h"
#include "gui/sql_console_page.h"
#include "gui/tip_dialog.h"
#include "project/enums.h"

namespace gallery {
namespace {

// A page alone, at the size it has in the main window at its usual size.
constexpr int kPageWidth = 780;
constexpr int kPageHeight = 600;

// The main window at its usual size.
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 680;
// The window as one reads a report in it: wider, so that a report's
// tables show every column.
constexpr int kReportWindowWidth = 1280;
constexpr int kReportWindowHeight = 800;
// How long the window's start-up (loading the demo project, connecting) may take.
constexpr int kStartupBoundMs = 60000;

// The program's window as `veldra PROJECT` opens it, with what it needs.
struct DemoWindow {
  DemoWindow(Scene& scene, const std::string& project)
      : model(scene.settings, ui, sessions, false), window(model, ui, Options(scene, project)) {
    model.libraryPath = scene.libraryPath;
  }
  static MainWindowOptions Options(Scene& scene, const std::string& project) {
    // A tip of the day or a connection dialog at start-up would wait for a
    // click.
    scene.settings.setInt(setting::kShowTips, 0);
    scene.settings.setInt(setting::kAskConnect, 0);
    // Fresh sessions, as at the program's start: a window before this one
    // left them disconnected but still describing the demo's connection,
    // which a project with that connection would then not connect again.
    ReplaceSessions(0);
    MainWindowOptions options;
    options.switches.project = project;
    options.programPath = scene.programPath;
    return options;
  }
  // Shows the window and waits for its start-up; false (said in `studio`
  // under `name`) when it does not end connected.
  bool Open(Studio& studio, const std::string& name) {
    window.resize(kWindowWidth, kWindowHeight);
    window.show();
    if (!SettleUntil([&] { return window.StartupDone(); }, kStartupBoundMs)) {
      studio.Fail(name, "the window's start-up did not end");
      return false;
    }
    if (!model.Connected()) {
      studio.Fail(name, "the demo project did not connect: " + sessions.LastError());
      return false;
    }
    return true;
  }

  QtUiServices ui;
  GlobalSessions sessions;
  AppModel model;
  MainWindow window;
};

// The first rule of `kind` in the open project that `wanted` picks, else
// the first of that kind; null when it has none.
const Rule* PickRule(const AppModel& model, int32_t kind,
                     const std::function<bool(const Rule&)>& wanted) {
  const Rule* first = nullptr;
  for (const Rule& r : model.rules.Rules()) {
    if (r.isVeldra != kind) continue;
    if (wanted(r)) return &r;
    if (first == nullptr) first = &r;
  }
  return first;
}

// The services the window gives its rule editors: the main session, the
// settings and the preview; the two "..." buttons are there (enabled as in
// the program) but no picture presses them.
RuleEditorServices EditorServices(DemoWindow& demo) {
  RuleEditorServices services;
  services.session = [] { return MainSession.get(); };
  services.settings = &demo.model.Settings();
  services.askConnection = [](CONN_INFO&) { return false; };
  services.chooseKey = [](const Rule&, std::vector<std::string>&) { return false; };
  services.preview = [&demo](const Rule& r) { return demo.window.Runs().Preview(r); };
  return services;
}

// The editor of `kind` once for each code of its combo (check types for the
// verification editor, actions for the cleaning editor), each on the demo
// project's first rule with that code, or on its first rule of the kind with
// the code set: NAME-<code>.png.
void TakeEditorPerCode(const std::string& name, DemoWindow& demo, Studio& studio, int kind) {
  const int32_t codes = kind == 0 ? kCheckTypeCount : kActionTypeCount;
  const auto code = [kind](const Rule& r) { return kind == 0 ? r.colCheck : r.Action; };
  for (int32_t c = 0; c < codes; ++c) {
    const std::string picture = name + "-" + std::to_string(c);
    const Rule* picked = PickRule(demo.model, kind, [&](const Rule& r) { return code(r) == c; });
    if (picked == nullptr) {
      studio.Fail(picture, "the demo project has no rule of this kind");
      continue;
    }
    Rule rule = *picked;
    (kind == 0 ? rule.colCheck : rule.Action) = c;
    RuleEditorDialog editor(kind, rule, EditorServices(demo), &demo.window);
    studio.Take(picture, editor, 0, 0);
  }
}

// The main window on the demo project: the verification rules it opens
// with, a run of them, the verification editor for every check type, an
// editor after Preview, the unique key dialog, and the run's report and the
// project report on their pages.
void MakeMainWindow(Scene& scene, Studio& studio) {
  constexpr char kName[] = "main-verification-execution";
  DemoWindow demo(scene, scene.demo.VerifyProject());
  if (!demo.Open(studio, kName)) return;
  studio.Take("verification-rules", demo.window, kWindowWidth, kWindowHeight);
  demo.window.RunVerificationCommand();
  studio.Take(kName, demo.window, kWindowWidth, kWindowHeight);

  TakeEditorPerCode("verification-rule-editor", demo, studio, 0);

  // The formula rule on the orders' amounts, previewed.
  constexpr char kPreview[] = "rule-preview";
  const Rule* formula =
      PickRule(demo.model, 0, [](const Rule& r) { return r.value.rfind("$$", 0) == 0; });
  if (formula != nullptr) {
    Rule rule = *formula;
    RuleEditorDialog editor(0, rule, EditorServices(demo), &demo.window);
    editor.show();
    if (auto* preview = editor.findChild<QPushButton*>("preview")) preview->click();
    studio.Take(kPreview, editor, 0, 0);
  } else {
    studio.Fail(kPreview, "the demo project has no verification rule");
  }

  // The sign-ups' rule with a key of its own: its columns preselected.
  const Rule* keyed = PickRule(demo.model, 0, [](const Rule& r) { return !r.Key.empty(); });
  if (keyed != nullptr) {
    UniqueKeyDialog keys(MainSession.get(), keyed->table, keyed->Key, &demo.window);
    studio.Take("unique-key-dialog", keys, 0, 0);
  }

  // The run's report on its page, and the project report.
  demo.window.ShowPageIndex(8);
  studio.Take("report-verification", demo.window, kReportWindowWidth, kReportWindowHeight);
  demo.window.ShowPageIndex(10);
  studio.Take("report-project", demo.window, kReportWindowWidth, kReportWindowHeight);
}

// A cleaning run of the cleaning demo: its statements for review, before
// Execute (the review is closed, so nothing is executed and the demo
// database stays as it was), and then the window on the run's page and on
// its report's page. Before it, the cleaning rules and their editor for
// every action.
void MakeStatementReview(Scene& scene, Studio& studio) {
  constexpr char kName[] = "statement-review";
  DemoWindow demo(scene, scene.demo.CleanProject());
  if (!demo.Open(studio, kName)) return;
  demo.window.ShowPageIndex(2);
  studio.Take("cleaning-rules", demo.window, kWindowWidth, kWindowHeight);
  TakeEditorPerCode("cleaning-rule-editor", demo, studio, 1);
  studio.TakeModal(kName, [&] { demo.window.RunCleaningCommand(); }, 0, 0);
  studio.Take("main-cleaning-execution", demo.window, kWindowWidth, kWindowHeight);
  // The report of that run on its page.
  demo.window.ShowPageIndex(9);
  studio.Take("report-cleaning", demo.window, kReportWindowWidth, kReportWindowHeight);
}

// The main window on the properties page of the verification demo, as the
// project file gives them.
void MakeProperties(Scene& scene, Studio& studio) {
  constexpr char kName[] = "properties";
  DemoWindow demo(scene, scene.demo.VerifyProject());
  if (!demo.Open(studio, kName)) return;
  demo.window.ShowPageIndex(7);
  studio.Take(kName, demo.window, kWindowWidth, kWindowHeight);
}

// The log page after the runs above.
void MakeLog(Scene&, Studio& studio) {
  LogPageView page(theLog);
  page.Activate();
  studio.Take("log", page, kPageWidth, kPageHeight);
}

void MakeSettings(Scene& scene, Studio& studio) {
  SettingsPageView page(scene.settings, theLog, scene.programPath);
  page.Activate();
  studio.Take("settings", page, kPageWidth, kPageHeight);
}

// The demo database's connection, as the demo projects give it.
CONN_INFO DemoConnection(const Scene& scene) {
  CONN_INFO info;
  info.dsType = 0;
  info.mode = 1;
  info.connectionString = "Database=" + scene.demo.Database();
  return info;
}

// The console with a query over the demo's orders and its result.
void MakeSqlConsole(Scene& scene, Studio& studio) {
  constexpr char kName[] = "sql-console";
  if (ConnectSessions(DemoConnection(scene)) != DbStatus::kOk) {
    studio.Fail(kName, "cannot connect to the demo database: " + MainSession->LastError);
    return;
  }
  scene.settings.setStr(setting::kConsoleSQL,
                        "-- Order statuses as they stand, misspelt ones included\n"
                        "select status, count(*) as orders, round(sum(amount), 2) as amount\n"
                        "from orders\n"
                        "group by status\n"
                        "order by orders desc;");
  {
    SqlConsolePage page(scene.settings, [] { return MainSession.get(); });
    page.Activate();
    page.RunStatements();
    studio.Take(kName, page, kPageWidth, kPageHeight);
  }
  DisconnectSessions();
}

// The connection dialog opened on the demo project's connection.
void MakeConnectionDialog(Scene& scene, Studio& studio) {
  ConnectionDialog dialog;
  dialog.SetConnection(DemoConnection(scene));
  studio.Take("connection-dialog", dialog, 0, 0);
}

// The connection dialog on a native PostgreSQL connection.
void MakeConnectionDialogPostgres(Scene&, Studio& studio) {
  ConnectionDialog dialog;
  CONN_INFO info;
  info.dsType = DS_PGSQL;
  info.connectionString = "host=db.example.com port=5432 dbname=shop user=clerk";
  info.owner = "sales";
  dialog.SetConnection(info);
  studio.Take("connection-dialog-postgres", dialog, 0, 0);
}

void MakeHelp(Scene&, Studio& studio) {
  HelpWindow help(QString::fromStdString(HelpFolder(ProgramFolder())));
  help.Open(QString::fromStdString(help::kIndexTopic));
  studio.Take("help", help, 0, 0);
}

void MakeAbout(Scene&, Studio& studio) {
  AboutBox about;
  studio.Take("about", about, 0, 0);
}

void MakeTip(Scene& scene, Studio& studio) {
  TipDialog tip(scene.settings);
  studio.Take("tip", tip, 0, 0);
}

}  // namespace

std::vector<PictureMaker> Pictures() {
  return {
      {"main-verification-execution", "the main window", &MakeMainWindow},
      {"connection-dialog", "the connection dialog", &MakeConnectionDialog},
      {"connection-dialog-postgres", "the connection dialog on a native PostgreSQL connection",
       &MakeConnectionDialogPostgres},
      {"statement-review", "the statement review dialog", &MakeStatementReview},
      {"properties", "the project properties page", &MakeProperties},
      {"settings", "the settings page", &MakeSettings},
      {"sql-console", "the SQL console", &MakeSqlConsole},
      {"log", "the log page", &MakeLog},
      {"help", "the help window", &MakeHelp},
      {"about", "the About box", &MakeAbout},
      {"tip", "the tip of the day", &MakeTip},
  };
}

}  // namespace gallery
