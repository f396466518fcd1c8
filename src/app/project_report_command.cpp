/*
 * Asks for a file, commits the rule lists and writes the project report, naming the connection
 * only while the model is connected.
 */
#include "app/project_report_command.h"

#include "app/app_model.h"
#include "common/log.h"
#include "common/ui_services.h"
#include "reports/report_writer.h"

ProjectReportResult SaveProjectReportCommand(AppModel& model, std::string* written) {
  std::string path;
  if (!model.Ui().PickSaveFile(app_text::kProjectReportTitle,
                               FileFilter(app_text::kProjectReportFilter), "html", path))
    return ProjectReportResult::kCancelled;
  // Comes after the dialog, so cancelling leaves the lists uncommitted, and before the writer
  // reads model.rules, which would otherwise lack the latest edits.
  model.CommitLists();
  ReportWriter writer;
  if (model.Connected()) writer.SetConnection(model.Connection().ConInfo());
  if (writer.WriteProjectReport(path, model.rules, model.properties) != ReportStatus::kWritten) {
    std::string text = app_text::kProjectReportFailed + path;
    if (!writer.LastError().empty()) text += ":\n" + writer.LastError();
    theLog.Bug(text.c_str(), "SaveProjectReport", "veldra", __LINE__);
    model.Ui().Message(text, "Error", MsgIcon::kError, MsgButtons::kOk);
    return ProjectReportResult::kFailed;
  }
  // On cancel or failure the caller's string keeps its old value.
  if (written != nullptr) *written = path;
  return ProjectReportResult::kWritten;
}
