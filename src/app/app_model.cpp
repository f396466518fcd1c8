/*
 * Holds the open project (path, rules, properties, connection, nodes, modified flag) and carries
 * out the file commands on it. A command first refuses while a run is active, then asks about
 * unsaved changes if it would replace the project, and only then loads or clears. The connection
 * is remembered both as the file stores it and as the session uses it, so that a save can write a
 * relative database path back. Edits in the two lists reach the rules through CommitLists before a
 * save command writes; in window mode a load refills the lists and then tells the listeners.
 */
#include "app/app_model.h"

#include <filesystem>
#include <system_error>

#include "app/program_settings.h"
#include "app/session_port.h"
#include "common/log.h"
#include "common/ui_services.h"
#include "project/project_file.h"

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a path that cannot be examined count as not existing instead of
// throwing. A folder gives false too.
bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The folder of a project file, absolute, for resolving relative paths.
std::string FolderOf(const std::string& path) {
  // Dots are resolved in the text alone, so /a/b/../p.vdp gives /a. Symbolic links are not
  // followed: one folder reached by two names compares as two folders.
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  if (ec) full = path;
  return full.lexically_normal().parent_path().string();
}

}  // namespace

// Turns name|pattern pairs into the picker's form: "Projects (*.vdp)|*.vdp|All files|*.*" becomes
// "Projects (*.vdp);;All files (*)".
std::string FileFilter(const std::string& bar_separated) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : bar_separated) {
    if (c == '|') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  std::string out;
  // Steps over whole pairs only; a last name without a pattern is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) continue;
    std::string name = parts[i];
    std::string pattern = parts[i + 1] == "*.*" ? "*" : parts[i + 1];
    // The name usually shows its pattern in parentheses already; the picker
    // reads the pattern from there.
    const size_t open = name.rfind('(');
    if (open != std::string::npos && name.back() == ')') name.erase(open);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!out.empty()) out += ";;";
    out += name + " (" + pattern + ")";
  }
  return out;
}

AppModel::AppModel(ProgramSettings& settings, UiServices& ui, SessionPort& sessions,
                   bool console_mode)
    : settings_(settings), ui_(ui), sessions_(sessions), console_mode_(console_mode) {}

void AppModel::SetModified() {
  modified_ = 1;
  UpdateTitle();
}

// For the path /a/p.vdp with unsaved changes the part after the title reads [/a/p.vdp *].
std::string AppModel::TitleText() const {
  return std::string(app_text::kTitle) + " [" + (path_.empty() ? app_text::kUntitled : path_) +
         (modified_ ? " *" : "") + "]";
}

void AppModel::UpdateTitle() {
  if (!console_mode_) ui_.SetTitle(TitleText());
}

// SaveProject does not call this itself, so edits still held in the lists are written only if the
// caller commits them first, as both save commands do.
void AppModel::CommitLists() {
  verifyList.CommitTo(rules);
  cleanList.CommitTo(rules);
}

// The modified flag and the remembered connection change only after the write succeeded, so after
// a failure AskToSave still asks.
bool AppModel::SaveProject(const std::string& path) {
  path_ = path;
  AddToRecentFiles(path);
  CONN_INFO connection;
  const bool connected = sessions_.Connected();
  if (connected) {
    connection = sessions_.Connection();
    // Keep the form the file was loaded with (a relative database path)
    // while the connection and the folder are still the same.
    if (!(connection != applied_connection_) && FolderOf(path) == loaded_folder_)
      connection = stored_connection_;
  }
  // As they were loaded or set (a relative database path stays relative).
  const ClusterNodes nodes = NodesApply() ? nodes_ : ClusterNodes();
  std::string error;
  // Without a session the connection goes in as a null pointer, not as an empty CONN_INFO.
  const bool ok = SaveProjectFile(
      path, {connected ? &connection : nullptr, &properties, &rules, &nodes},
      settings_.getInt(setting::kBackup) != 0, &error);
  if (!ok) {
    theLog.Bug(error, "Save project", "app_model", __LINE__);
    ui_.Message(std::string(app_text::kSaveFailed) + "\n" + error, "Error", MsgIcon::kError,
                MsgButtons::kOk);
    // path_ already names the target, so the title is redrawn after a failure as well.
    UpdateTitle();
    return false;
  }
  // What is on disk now is what a later save into this folder keeps.
  stored_connection_ = connection;
  applied_connection_ = connected ? sessions_.Connection() : CONN_INFO();
  loaded_folder_ = FolderOf(path);
  modified_ = 0;
  UpdateTitle();
  return true;
}

// Replaces the current project without asking; callers that may hold unsaved changes must run
// AskToSave first.
void AppModel::LoadProject(const std::string& path) {
  path_ = path;
  AddToRecentFiles(path);
  const LoadedProject file = LoadProjectFile(path, console_mode_, properties, rules);
  // A file that holds only a connection still counts as a project; one with neither a connection
  // nor an item does not.
  loaded_no_project_ = file.unreadable || (!file.hasConnection && file.items == 0);
  if (file.unreadable)
    theLog.Bug("Project file cannot be read; loaded as empty", path, "app_model", __LINE__);
  else if (file.damagedLines > 0)
    theLog.Bug("Project file holds " + std::to_string(file.damagedLines) +
                   " unreadable lines; they were skipped",
               path, "app_model", __LINE__);

  const std::string folder = FolderOf(path);
  const CONN_INFO applied = file.connection.ResolvedAgainst(folder);
  // Example: a file in /p stores data.db and the session gets /p/data.db. Saving into /p writes
  // data.db again, saving into /q writes the full path.
  stored_connection_ = file.connection;
  applied_connection_ = applied;
  loaded_folder_ = folder;
  nodes_ = file.nodes;
  nodes_connection_ = applied;
  node_problems_ = file.nodeProblems;
  for (const std::string& problem : node_problems_) theLog.Bug(problem, path, "app_model", __LINE__);
  // An equal connection leaves the current session in place.
  if (applied != sessions_.Connection()) {
    sessions_.Replace(applied);
    if (!console_mode_) ui_.SetStatus(sessions_.Describe());
  }

  // The flag is cleared before the title is drawn, and listeners run last so that they find the
  // lists filled.
  if (!console_mode_) {
    verifyList.Refill(rules);
    cleanList.Refill(rules);
    modified_ = 0;
    UpdateTitle();
    ListsReplaced();
  }
}

bool AppModel::Connected() const { return sessions_.Connected(); }

CONN_INFO AppModel::Connection() const { return sessions_.Connection(); }

// Nodes belong to the connection they were loaded or set with. Switching the session elsewhere
// hides them without erasing them, and they apply again once that connection returns.
bool AppModel::NodesApply() const {
  return !nodes_.Empty() && sessions_.Connected() && !(sessions_.Connection() != nodes_connection_);
}

// Paths are resolved in a copy; nodes_ keeps them as written, which is the form SaveProject
// stores.
ClusterNodes AppModel::Nodes() const {
  if (!NodesApply()) return {};
  ClusterNodes nodes = nodes_;
  // A relative database path is the project folder's, as the connection's is.
  if (nodes_connection_.dsType == 0)
    for (std::string& node : nodes.nodes) node = ResolveDatabasePath(node, loaded_folder_);
  return nodes;
}

// Binds the nodes to the session's connection of this moment, so the session must already be on
// the database they are meant for.
void AppModel::SetNodes(const ClusterNodes& nodes) {
  nodes_ = nodes;
  nodes_connection_ = sessions_.Connection();
}

// A path already listed keeps its slot; it is not moved to the front.
void AppModel::AddToRecentFiles(const std::string& path) {
  for (int i = 0; i < setting::kRecentFileCount; ++i)
    if (settings_.getStr(setting::ProfileKey(i)) == path) return;
  // Shifts from the end so that no entry is overwritten before it is copied. With three slots a,
  // b, c, adding d gives d, a, b.
  for (int i = setting::kRecentFileCount - 1; i > 0; --i)
    settings_.setStr(setting::ProfileKey(i), settings_.getStr(setting::ProfileKey(i - 1)));
  settings_.setStr(setting::ProfileKey(0), path);
  settings_.SaveData();
}

// The number in each pair is the slot, not the menu position: if the file of slot 1 is gone, the
// entries carry 0 and 2. RecentFileCommand expects that slot.
std::vector<std::pair<int, std::string>> AppModel::RecentFilesMenu() const {
  std::vector<std::pair<int, std::string>> entries;
  for (int i = 0; i < setting::kRecentFileCount; ++i) {
    std::string p = settings_.getStr(setting::ProfileKey(i));
    if (IsExistingFile(p)) entries.emplace_back(i, std::move(p));
  }
  return entries;
}

// A named path wins over the last file. A missing file still becomes path_ and shows in the title;
// SaveProjectCommand then asks for a name.
void AppModel::OpenStartProject(const std::string& named) {
  std::string path = named;
  if (path.empty() && settings_.getInt(setting::kLoadLastFile) != 0)
    path = settings_.getStr(setting::kLastFile);
  path_ = path;
  if (IsExistingFile(path)) {
    LoadProject(path);
  } else {
    UpdateTitle();
  }
}

// Returns 1 when the caller may go on and 0 when it must leave the project alone.
int AppModel::AskToSave() {
  if (modified_ == 0) return 1;
  const MsgAnswer answer =
      ui_.Message(app_text::kSavePrompt, "Warning!", MsgIcon::kQuestion, MsgButtons::kYesNoCancel);
  switch (answer) {
    case MsgAnswer::kYes:
      // Discarding the project after a save that did not happen would lose
      // the changes: a failed or cancelled save counts as Cancel.
      return SaveProjectCommand() ? 1 : 0;
    case MsgAnswer::kNo:
      return 1;
    default:
      return 0;
  }
}

// True means refused, and the caller must return. With no running_ callback set, nothing counts as
// running.
bool AppModel::RefuseWhileRunning() {
  if (!running_ || !running_()) return false;
  ui_.Message(app_text::kRefusedWhileRunning, app_text::kTitle, MsgIcon::kWarning, MsgButtons::kOk);
  return true;
}

bool AppModel::ExitCommand() {
  if (RefuseWhileRunning()) return false;
  return AskToSave() == 1;
}

// The rules and both lists hold their own entries, so each is cleared. Session, properties and
// nodes stay as they are.
void AppModel::NewProject() {
  if (RefuseWhileRunning()) return;
  if (AskToSave() == 0) return;
  rules.RemoveAll();
  path_.clear();
  verifyList.rules.clear();
  cleanList.rules.clear();
  modified_ = 0;
  UpdateTitle();
  ListsReplaced();
}

// Ids count up and are not handed out again, so removing with an old id cannot hit a later
// listener.
int AppModel::AddListsReplacedListener(std::function<void()> listener) {
  const int id = next_listener_id_++;
  lists_listeners_.emplace_back(id, std::move(listener));
  return id;
}

void AppModel::RemoveListsReplacedListener(int id) {
  for (auto it = lists_listeners_.begin(); it != lists_listeners_.end(); ++it) {
    if (it->first == id) {
      lists_listeners_.erase(it);
      return;
    }
  }
}

void AppModel::ListsReplaced() {
  // A copy: a listener may add or remove listeners.
  const auto listeners = lists_listeners_;
  // Because of the copy, a listener removed during the round is still called in it, so what it
  // captured must live until the round ends; one added waits for the next round.
  for (const auto& entry : listeners)
    if (entry.second) entry.second();
}

void AppModel::LoadProjectCommand() {
  if (RefuseWhileRunning()) return;
  if (AskToSave() == 0) return;
  std::string chosen;
  if (!ui_.PickOpenFile(app_text::kLoadTitle, FileFilter(app_text::kProjectFilter), chosen)) return;
  LoadProject(chosen);
  UpdateTitle();
}

// Returns false also when the picker is cancelled, which AskToSave relies on. The picker opens
// when path_ is empty or its file no longer exists.
bool AppModel::SaveProjectCommand() {
  if (RefuseWhileRunning()) return false;
  CommitLists();
  if (!IsExistingFile(path_)) {
    std::string chosen;
    if (!ui_.PickSaveFile(app_text::kSaveTitle, FileFilter(app_text::kProjectFilter), "vdp", chosen))
      return false;
    path_ = chosen;
  }
  const bool ok = SaveProject(path_);
  UpdateTitle();
  return ok;
}

bool AppModel::SaveProjectAsCommand() {
  if (RefuseWhileRunning()) return false;
  // The save dialog is always shown; when it is cancelled the project keeps
  // its name.
  const std::string previous = path_;
  path_.clear();
  CommitLists();
  std::string chosen;
  if (!ui_.PickSaveFile(app_text::kSaveTitle, FileFilter(app_text::kProjectFilter), "vdp", chosen)) {
    path_ = previous;
    return false;
  }
  const bool ok = SaveProject(chosen);
  UpdateTitle();
  return ok;
}

void AppModel::RecentFileCommand(int index) {
  if (RefuseWhileRunning()) return;
  if (index < 0 || index >= setting::kRecentFileCount) return;
  // The path is copied before AskToSave, because a save may add a recent file and shift the slots,
  // leaving index on another project.
  const std::string path = settings_.getStr(setting::ProfileKey(index));
  // Catches an empty slot as well as a file that vanished after the menu was built.
  if (!IsExistingFile(path)) {
    theLog.Bug("Recent project file not found", path, "app_model", __LINE__);
    return;
  }
  // Loading over unsaved changes would lose them: ask first, as Load does.
  if (AskToSave() == 0) return;
  LoadProject(path);
}
