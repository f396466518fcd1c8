#pragma once
// AppModel: the main window's state and commands without widgets: the open
// project (rules, the two rule lists' working copies, the properties), the
// current project path, the modified flag and the title, and the project
// commands New, Load, Save, Save as and the recent files. It talks to the
// person only through UiServices, so the window, the console run and tests
// drive the same code.
//
// Not thread-safe; everything runs on the window's thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/cluster_nodes.h"
#include "project/connection.h"
#include "project/project_properties.h"
#include "project/rule_collection.h"

class ProgramSettings;
class SessionPort;
class UiServices;

// Texts of the project commands.
namespace app_text {
inline constexpr char kTitle[] = "QOR Data Veldra";
inline constexpr char kUntitled[] = "Untitled";
inline constexpr char kSavePrompt[] =
    "Current project is not saved.\nPress\n\nYes - for save it,\nNo  - for discard changes or\n"
    "Cancel - for continue editing.";
inline constexpr char kProjectFilter[] = "Data Veldra Projects (*.vdp)|*.vdp|All Files(*.*)|*.*||";
inline constexpr char kLoadTitle[] = "Load Project from";
inline constexpr char kSaveTitle[] = "Save Project to";
inline constexpr char kNoRecentFiles[] = "No recent files";
inline constexpr char kSaveFailed[] = "The project could not be saved.";
inline constexpr char kRefusedWhileRunning[] = "This cannot be done while rules are executed.";
}  // namespace app_text

// "Name|pattern|Name|pattern||" (the filter form of the texts above) in the
// form UiServices takes: "Name (pattern);;Name (pattern)". "*.*" becomes "*"
// so that files without an extension are listed too.
std::string FileFilter(const std::string& bar_separated);

class AppModel {
 public:
  // All three are borrowed and must outlive the model. `console_mode`: no
  // title, no status line, no rule list refills, and loading does not clear
  // the modified flag.
  AppModel(ProgramSettings& settings, UiServices& ui, SessionPort& sessions, bool console_mode);

  // --- The open project.
  RuleCollection rules;
  RuleList verifyList{0};  // working copy of the verification rule list
  RuleList cleanList{1};   // working copy of the cleaning rule list
  ProjectProperties properties;

  // The value library file the runs open, set at start-up: lib_vld.db in
  // the program's folder.
  std::string libraryPath;

  const std::string& CurrentPath() const { return path_; }
  // The program settings and the UI services the model was made with.
  ProgramSettings& Settings() { return settings_; }
  UiServices& Ui() { return ui_; }
  int32_t Modified() const { return modified_; }

  // Sets the modified flag and updates the title (every rule change, every
  // text change of the properties).
  void SetModified();

  // "QOR Data Veldra [PATH *]": the current path or "Untitled", and " *"
  // while modified.
  std::string TitleText() const;
  // Shows TitleText (not in console mode).
  void UpdateTitle();

  // Commits both rule lists into the collection, verification first.
  void CommitLists();

  // Called after both rule lists' working copies were replaced as a whole (a
  // project was loaded into the window, New Project emptied them), so that
  // the rule list pages rebuild their rows (and the properties page shows
  // the properties loaded with them). Returns an id for
  // RemoveListsReplacedListener; a listener is kept until removed.
  int AddListsReplacedListener(std::function<void()> listener);
  void RemoveListsReplacedListener(int id);

  // --- Project file operations.
  // Writes the open project to `path` and makes it the current path; adds it
  // to the recent files. Returns false when the file could not be written:
  // the error is shown ("Error") and logged, the old file is untouched and
  // the project stays modified.
  bool SaveProject(const std::string& path);
  // Replaces the open project by the file at `path` (the current path
  // becomes `path`, also when the file cannot be read) and applies its stored
  // connection when it differs from the current one. A relative SQLite
  // database path in that connection is taken relative to the file's folder.
  void LoadProject(const std::string& path);
  // Puts `path` at the top of the recent files unless it is already one of
  // them (case-sensitive), and saves the settings.
  void AddToRecentFiles(const std::string& path);
  // The recent-file entries whose file exists, newest first, with their
  // entry numbers (0..7).
  std::vector<std::pair<int, std::string>> RecentFilesMenu() const;
  // The start project: `named` (from the command line) or, when empty and
  // the setting LoadLastFile is on, the setting LastFile. It becomes the
  // current path; it is loaded only when it exists.
  void OpenStartProject(const std::string& named);
  // True when the last project loaded is no project: the file could not be
  // read, or it holds neither a connection nor a rule entry.
  bool LoadedNoProject() const { return loaded_no_project_; }
  // True while the main session is connected.
  bool Connected() const;
  // The main session's connection description ("" parts when none).
  CONN_INFO Connection() const;
  // The cluster nodes of the connection (project/cluster_nodes.h): those the
  // loaded project named, or SetNodes set. They belong to the connection
  // they came with: while the main session is not connected with it (the
  // person connected elsewhere, or nothing is connected) there are none,
  // and a save writes none. A relative SQLite database path of a node is
  // taken relative to the project file's folder, as the connection's is.
  ClusterNodes Nodes() const;
  // Makes `nodes` the nodes of the current connection.
  void SetNodes(const ClusterNodes& nodes);
  // The problems of the node entries of the project loaded last, one line
  // each (ClusterNodes::Load); they are logged at load.
  const std::vector<std::string>& NodeProblems() const { return node_problems_; }

  // The save prompt: 1 at once when not modified; else asks Yes / No /
  // Cancel. Yes saves (and answers 0 when that save fails or is cancelled,
  // so nothing is discarded), No answers 1, Cancel 0.
  int AskToSave();

  // --- Commands.
  // While `running` answers true (the run controller's running state), the
  // commands that replace or commit the rules refuse themselves with
  // kRefusedWhileRunning (a warning) and change nothing: New, Load, the
  // recent files, Save, Save as and Exit. Unset: never running.
  void SetRunningQuery(std::function<bool()> running) { running_ = std::move(running); }
  // True (after showing the refusal) while a run is on.
  bool RefuseWhileRunning();

  // The close path (Ctrl+Q, Esc, the close box, the menu's Exit): the save
  // prompt. True when the window may close; false when the person cancelled,
  // a save failed, or a run is on (the window asks to stop it first).
  bool ExitCommand();
  void NewProject();
  void LoadProjectCommand();
  // Returns true when the project was saved.
  bool SaveProjectCommand();
  bool SaveProjectAsCommand();
  // Loads recent-file entry `index` (0..7; the command id minus 3072). An
  // empty or vanished entry does nothing.
  void RecentFileCommand(int index);

 private:
  ProgramSettings& settings_;
  UiServices& ui_;
  SessionPort& sessions_;
  bool console_mode_;
  std::function<bool()> running_;
  bool loaded_no_project_ = false;
  std::string path_;
  int32_t modified_ = 0;
  // The connection as the loaded file wrote it and as it was applied (with a
  // relative database path resolved), so that saving into the same folder
  // keeps the relative form.
  CONN_INFO stored_connection_;
  CONN_INFO applied_connection_;
  std::string loaded_folder_;
  // The cluster nodes and the connection they belong to.
  ClusterNodes nodes_;
  CONN_INFO nodes_connection_;
  std::vector<std::string> node_problems_;
  std::vector<std::pair<int, std::function<void()>>> lists_listeners_;
  int next_listener_id_ = 1;

  void ListsReplaced();
  // True while the nodes belong to the main session's connection.
  bool NodesApply() const;
};
