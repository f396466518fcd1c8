/*
 * Gives the properties page its reads and edits directly on the model's properties, with no copy
 * of its own. Setters refuse values out of range, compare with the stored value and call
 * SetModified only on a real change. The report file dialog builds on these: DialogFolder picks
 * where it opens, ReportFileKindOf supplies filter and extension, and SetText stores the choice. A
 * listener on the model passes on the news that the project was replaced.
 */
#include "app/properties_page.h"

#include <filesystem>
#include <system_error>

#include "app/app_model.h"
#include "app/engine_runs.h"
#include "common/ui_services.h"
#include "project/project_properties.h"

namespace fs = std::filesystem;

namespace {

// Returns a reference, so that Text and SetText share one mapping from enumerator to field.
std::string& FieldOf(ProjectProperties& p, PropertyText which) {
  switch (which) {
    case PropertyText::kDescription: return p.description;
    case PropertyText::kAuthor: return p.author;
    case PropertyText::kVerifyReport: return p.verifyReport;
    case PropertyText::kClearReport: return p.clearReport;
  }
  return p.description;
}

// An error while asking, such as a missing path, counts as no folder and does not throw.
bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

ReportFileKind ReportFileKindOf(int32_t format) {
  switch (format) {
    case 0: return {"HTML documents (*.html)|*.html|All Files (*.*)|*.*||", "html"};
    case 1: return {"Excel spreadsheets (*.xls)|*.xls|All Files (*.*)|*.*||", "xls"};
    default: return {"Text files (*.txt)|*.txt|All Files (*.*)|*.*||", "txt"};
  }
}

PropertiesPageModel::PropertiesPageModel(AppModel& model) : model_(model) {
  // The lambda looks at replaced_ when it is called, so a listener set or cleared later takes
  // effect without registering again.
  listener_id_ = model_.AddListsReplacedListener([this] {
    if (replaced_) replaced_();
  });
}

// The registered lambda holds this object's address; left in place, the model would call into a
// destroyed page.
PropertiesPageModel::~PropertiesPageModel() { model_.RemoveListsReplacedListener(listener_id_); }

const std::string& PropertiesPageModel::Text(PropertyText which) const {
  return FieldOf(model_.properties, which);
}

bool PropertiesPageModel::SetText(PropertyText which, const std::string& text) {
  std::string& field = FieldOf(model_.properties, which);
  if (field == text) return false;
  field = text;
  model_.SetModified();
  return true;
}

// Any kind other than 0 is treated as cleaning, here and in the other methods that take a kind.
int32_t PropertiesPageModel::Format(int kind) const {
  return kind == 0 ? model_.properties.verifyFormat : model_.properties.clearFormat;
}

int PropertiesPageModel::FormatEntry(int kind) const {
  // A stored code outside the list, such as -5, gives -1 and stays in the properties unchanged.
  const int32_t f = Format(kind);
  return f >= 0 && f < kReportFormatCount ? f : -1;
}

bool PropertiesPageModel::SetFormat(int kind, int32_t format) {
  if (format < 0 || format >= kReportFormatCount) return false;
  int32_t& field = kind == 0 ? model_.properties.verifyFormat : model_.properties.clearFormat;
  if (field == format) return false;
  field = format;
  // The format decides what the next run writes and is saved with the
  // project: changing it is a change of the project like any other.
  model_.SetModified();
  return true;
}

int32_t PropertiesPageModel::MaxReportRows() const { return model_.properties.maxReportRows; }

// False means either refused or unchanged. Both ends of the range, 0 and kMaxReportRowsLimit, are
// accepted.
bool PropertiesPageModel::SetMaxReportRows(int32_t rows) {
  if (rows < 0 || rows > properties_text::kMaxReportRowsLimit) return false;
  if (model_.properties.maxReportRows == rows) return false;
  model_.properties.maxReportRows = rows;
  model_.SetModified();
  return true;
}

const char* PropertiesPageModel::DialogTitle(int kind) {
  return kind == 0 ? properties_text::kVerifyDialogTitle : properties_text::kClearDialogTitle;
}

// Tries the report's folder, then the project's. With the project /work/p.vdp and the report
// out/r.html, the answer is /work/out if that exists, else /work.
std::string PropertiesPageModel::DialogFolder(int kind) const {
  const std::string& report =
      Text(kind == 0 ? PropertyText::kVerifyReport : PropertyText::kClearReport);
  const std::string resolved = ResolveReportPath(model_.CurrentPath(), report);
  if (!resolved.empty()) {
    const fs::path folder = fs::path(resolved).parent_path();
    if (IsFolder(folder)) return folder.string();
  }
  if (!model_.CurrentPath().empty()) {
    std::error_code ec;
    // A bare name such as p.vdp has an empty parent path, which IsFolder rejects; making it
    // absolute first gives it a folder.
    fs::path project = fs::absolute(model_.CurrentPath(), ec);
    if (ec) project = model_.CurrentPath();
    const fs::path folder = project.parent_path();
    if (IsFolder(folder)) return folder.string();
  }
  return "";
}

bool PropertiesPageModel::ChooseReportFile(int kind) {
  const ReportFileKind file = ReportFileKindOf(Format(kind));
  // Opened in a folder, with no file name proposed.
  std::string chosen = DialogFolder(kind);
  // chosen works both ways: it goes in as the starting folder and comes back as the picked file.
  // On cancel it is dropped and the properties stay as they were.
  if (!model_.Ui().PickSaveFile(DialogTitle(kind), FileFilter(file.filter), file.extension,
                                chosen))
    return false;
  // The result of SetText is not passed on: picking the file already stored still answers true but
  // does not mark the project modified.
  SetText(kind == 0 ? PropertyText::kVerifyReport : PropertyText::kClearReport, chosen);
  return true;
}
