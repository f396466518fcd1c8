/*
 * Collects the cells of a run in packed form and writes them as an execution report, in HTML or as
 * tab-separated lines. AddRecord pools repeated texts through Intern and appends the others to one
 * arena; GroupOrder later sets the order in which WriteExecutionReport unpacks them. A write runs
 * from CreateReportFile through html_ or the raw stream to Finish, which commits and drops file_.
 * PropertyRowHtml and WriteRecordRow take a null file_ to mean that no write is under way. Reset
 * clears records, pool and arena together, because the records hold indexes and offsets into the
 * other two.
 */
#include "reports/report_writer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>

#include "common/log.h"
#include "common/ui_services.h"
#include "reports/report_file.h"
#include "reports/report_html.h"
#include "reports/tab_field.h"

namespace {

using report_html::kHeaderRowAttributes;
using report_html::kTableAttributes;

// A write yields to the window every this many records.
constexpr size_t kPumpInterval = 50;

}  // namespace

std::string report_html::LocalTime(const char* format) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  // The buffer holds 63 characters and the terminator. For a longer result strftime returns 0 and
  // leaves the content unspecified, so it must not be read then.
  if (std::strftime(buf, sizeof buf, format, &tm) == 0) return "";
  return buf;
}

// Both are defined here because the header only forward-declares ReportFile, and destroying the
// unique_ptr member needs the complete type.
ReportWriter::ReportWriter() = default;
ReportWriter::~ReportWriter() = default;

void ReportWriter::Reset(int32_t format) {
  format_ = format;
  // Release the memory too: a large run's records are not needed again.
  std::vector<Packed>().swap(records_);
  std::string().swap(arena_);
  // The index goes first, since its keys are views into the strings of pool_.
  poolIndex_.clear();
  pool_.clear();
  currentKeys_ = kNoKeys;
  marks_.clear();
  failedRules_.clear();
  outcome_.clear();
  undone_ = false;
}

// Keeps marks_ sorted by record index, which the binary searches here and in WriteExecutionReport
// rely on. With marks on 2 and 7, marking 5 finds the entry for 7 and inserts before it; marking 7
// again replaces its note.
void ReportWriter::MarkRecord(size_t i, std::string_view note) {
  const auto at = std::lower_bound(
      marks_.begin(), marks_.end(), static_cast<uint32_t>(i),
      [](const std::pair<uint32_t, std::string>& m, uint32_t n) { return m.first < n; });
  if (at != marks_.end() && at->first == i) {
    at->second.assign(note);
  } else {
    marks_.emplace(at, static_cast<uint32_t>(i), std::string(note));
  }
}

void ReportWriter::SetFailedRules(std::vector<std::string> lines) {
  failedRules_ = std::move(lines);
}

void ReportWriter::SetOutcome(std::string text, bool undone) {
  outcome_ = std::move(text);
  undone_ = undone;
}

// Returns the pool index of a text and adds the text at its first use: on an empty pool, "cars",
// "id", "cars" give 0, 1, 0.
uint32_t ReportWriter::Intern(std::string_view text) {
  const auto it = poolIndex_.find(text);
  if (it != poolIndex_.end()) return it->second;
  const uint32_t id = static_cast<uint32_t>(pool_.size());
  pool_.emplace_back(text);
  // The key must view the pooled copy, not the argument, whose memory may be gone after the call.
  poolIndex_.emplace(pool_.back(), id);
  return id;
}

void ReportWriter::AddRecord(uint32_t row, std::string_view table, std::string_view column,
                             std::string_view value, std::string_view newValue,
                             std::string_view appliedRule, std::string_view where,
                             std::string_view keyValues) {
  Packed p{};
  p.row = row;
  p.table = Intern(table);
  p.column = Intern(column);
  p.where = Intern(where);
  p.rule = Intern(appliedRule);
  p.keys = currentKeys_;
  p.keyLen = static_cast<uint32_t>(keyValues.size());
  p.valueLen = static_cast<uint32_t>(value.size());
  p.newLen = static_cast<uint32_t>(newValue.size());
  // The offset is taken before the appends, whose order must match what Record and
  // WriteExecutionReport read back. With 100 bytes in the arena, key "12", value "abc" and new
  // value "x" give offset 100 and lengths 2, 3 and 1, so the value starts at 102 and the new value
  // at 105.
  p.text = arena_.size();
  arena_.append(keyValues);
  arena_.append(value);
  arena_.append(newValue);
  records_.push_back(p);
}

// An empty text gets a pool index too and so stays distinct from kNoKeys: its records show "No
// Primary Key" whatever key columns the write is given.
void ReportWriter::SetKeyColumns(std::string_view keys) { currentKeys_ = Intern(keys); }

// The texts are copied out, so the result stays valid after Reset.
ReportRecord ReportWriter::Record(size_t i) const {
  const Packed& p = records_[i];
  ReportRecord r;
  r.table = pool_[p.table];
  r.column = pool_[p.column];
  r.where = pool_[p.where];
  r.appliedRule = pool_[p.rule];
  r.keyValues = arena_.substr(p.text, p.keyLen);
  r.value = arena_.substr(p.text + p.keyLen, p.valueLen);
  r.newValue = arena_.substr(p.text + p.keyLen + p.valueLen, p.newLen);
  r.row = p.row;
  return r;
}

int ReportWriter::CreateReportFile(const std::string& path) {
  // Dropping a file_ left from an uncommitted write makes its destructor remove the temporary
  // file.
  file_.reset();
  try {
    auto file = std::make_unique<ReportFile>();
    if (!file->Create(path)) {
      lastError_ = file->Error();
      theLog.Bug("Report file not created: " + file->Error(), path, "ReportWriter", __LINE__);
      return 1;
    }
    // Set only once Create has succeeded, so that a failure leaves file_ null.
    file_ = std::move(file);
    return 0;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    theLog.Bug(std::string("Report file not created: ") + e.what(), path, "ReportWriter", __LINE__);
  } catch (...) {
    lastError_ = "unknown exception";
    theLog.Bug("Report file not created: unknown exception", path, "ReportWriter", __LINE__);
  }
  file_.reset();
  return 1;
}

// Needs the file_ of a successful CreateReportFile, as it is used unchecked. The error text is
// copied before the reset destroys its owner; a successful write leaves lastError_ as it was.
ReportStatus ReportWriter::Finish() {
  const bool ok = file_->Commit();
  if (!ok) {
    lastError_ = file_->Error();
    // The temporary file is gone and an older report of the same name
    // still stands: say so in the log, where background errors go.
    theLog.Bug("Report file not written: " + file_->Error(), "", "ReportWriter", __LINE__);
  }
  file_.reset();
  return ok ? ReportStatus::kWritten : ReportStatus::kWriteFailed;
}

// The title goes into the heading unescaped, so it must be valid HTML text; both reports pass
// fixed words.
void ReportWriter::OpenHtmlDocument(const std::string& title) {
  html_.Open(file_->Stream());
  html_.Head(title, nullptr, 1);
  html_.Text("<p align=center><h3>" + title + "</h3></p>");
}

void ReportWriter::CellHtml(const std::string& html, bool bold) {
  html_.TableElem(1, nullptr);
  if (bold) html_.BoldOn();
  html_.Text(html);
  if (bold) html_.BoldOff();
  html_.TableElem(0, nullptr);
}

// Both texts must already be HTML; WritePropertyRow is the variant for plain text.
void ReportWriter::PropertyRowHtml(const std::string& labelHtml, const std::string& valueHtml,
                                   int isHeader) {
  if (file_ == nullptr) return;
  const bool bold = isHeader != 0;
  html_.TableRow(1, 0, bold ? kHeaderRowAttributes : "");
  html_.TableElem(1, " width=40%");
  if (bold) html_.BoldOn();
  html_.Text(labelHtml);
  if (bold) html_.BoldOff();
  html_.TableElem(0, nullptr);
  CellHtml(valueHtml, bold);
  html_.TableRow(0, 0, nullptr);
}

void ReportWriter::WritePropertyRow(const std::string& label, const std::string& value,
                                    int isHeader) {
  PropertyRowHtml(HTML::Escape(label), HTML::Escape(value), isHeader);
}

void ReportWriter::WriteRecordRow(const std::string& row, const std::string& key,
                                  const std::string& column, const std::string& value,
                                  const std::string& newValue, const std::string& appliedRule,
                                  int32_t isCleaning, int isHeader) {
  if (file_ == nullptr) return;
  if (format_ != FormatHtml) {
    // Every field is escaped (reports/tab_field.h): a value's own tab or
    // line break never splits its line.
    line_.clear();
    AppendTabField(line_, row);
    line_ += '\t';
    AppendTabField(line_, key);
    line_ += '\t';
    AppendTabField(line_, value);
    line_ += '\t';
    // Header rows pass through here too, so with the same isCleaning they have as many fields as
    // the data lines: four for verification, five for cleaning.
    if (isCleaning != 0) {
      AppendTabField(line_, newValue);
      line_ += '\t';
    }
    AppendTabField(line_, appliedRule);
    line_ += "\r\n";
    file_->Stream().write(line_.data(), static_cast<std::streamsize>(line_.size()));
    return;
  }
  const bool bold = isHeader != 0;
  html_.TableRow(1, 0, bold ? kHeaderRowAttributes : nullptr);
  CellHtml(HTML::Escape(row), bold);
  CellHtml(HTML::Escape(key), bold);
  CellHtml(HTML::Escape(column), bold);
  // The blank is markup and bypasses the escaping that a real value needs.
  CellHtml(value.empty() ? "&nbsp;" : HTML::Escape(value), bold);
  if (isCleaning != 0) CellHtml(newValue.empty() ? "&nbsp;" : HTML::Escape(newValue), bold);
  CellHtml(HTML::Escape(appliedRule), bold);
  html_.TableRow(0, 0, nullptr);
}

// Sorts indexes only; records_ stays in place, since marks refer to positions in it. Each scan is
// walked once per key set, which keeps the order of adding within a group: records 0 to 3 of one
// scan with key sets A, B, A, B give order_ 0, 2, 1, 3.
void ReportWriter::GroupOrder() {
  order_.clear();
  order_.reserve(records_.size());
  size_t first = 0;
  while (first < records_.size()) {
    // Consecutive records of one table and row filter come from one scan.
    size_t end = first + 1;
    while (end < records_.size() && records_[end].table == records_[first].table &&
           records_[end].where == records_[first].where)
      ++end;
    // Their key column sets, in the order they first appear.
    keySets_.clear();
    for (size_t i = first; i < end; ++i)
      if (std::find(keySets_.begin(), keySets_.end(), records_[i].keys) == keySets_.end())
        keySets_.push_back(records_[i].keys);
    for (uint32_t keys : keySets_)
      for (size_t i = first; i < end; ++i)
        if (records_[i].keys == keys) order_.push_back(static_cast<uint32_t>(i));
    first = end;
  }
}

ReportStatus ReportWriter::WriteExecutionReport(const std::string& path,
                                                const std::string& keyColumns, int32_t isCleaning) {
  if (CreateReportFile(path) != 0) return ReportStatus::kNotCreated;
  const std::string created = report_html::LocalTime("%d-%b-%Y %H:%M:%S");
  const bool html = format_ == FormatHtml;

  if (html) {
    OpenHtmlDocument(std::string("Execution Report for ") +
                     (isCleaning != 0 ? "Cleaning" : "Verification"));
    html_.Table(1, 1, kTableAttributes);
    WritePropertyRow("Property", "Value", 1);
    WritePropertyRow("QOR Data Veldra", CLog::Version(0), 0);
    WritePropertyRow("Report Created", created, 0);
    WritePropertyRow("Connection", connection_, 0);
    if (!outcome_.empty()) WritePropertyRow("Outcome", outcome_, 0);
    html_.Table(0, 1, nullptr);
    html_.Text("<p>");
    if (!failedRules_.empty()) {
      html_.BoldOn();
      html_.Text("Rules that could not run");
      html_.BoldOff();
      html_.Text("<ul>");
      for (const std::string& line : failedRules_) html_.Text("<li>" + HTML::Escape(line) + "</li>");
      html_.Text("</ul><p>");
    }
  }

  const char* oldCaption = isCleaning != 0 ? "Old Value" : "Wrong Value";
  GroupOrder();
  // A group starts at the first record and wherever the table, the row
  // filter or the key columns change. A flag, not an empty current name,
  // marks "no group yet", so that records of a table named "" still get
  // their heading and their table.
  bool inGroup = false;
  uint32_t currentTable = 0;
  uint32_t currentWhere = 0;
  uint32_t currentKeys = kNoKeys;
  // The largest row number, 4294967295, has 10 digits and fits with its terminator.
  char rowText[16];
  for (size_t i = 0; i < order_.size(); ++i) {
    const Packed& p = records_[order_[i]];
    // Texts are pooled once each, so equal indexes mean equal texts.
    if (!inGroup || p.table != currentTable || p.where != currentWhere || p.keys != currentKeys) {
      if (html && inGroup) html_.Table(0, 1, nullptr);
      inGroup = true;
      currentTable = p.table;
      currentWhere = p.where;
      currentKeys = p.keys;
      if (html) {
        std::string heading = "Table '" + HTML::Escape(pool_[p.table]) + "'";
        if (!pool_[p.where].empty()) heading += " for rows where " + HTML::Escape(pool_[p.where]);
        html_.BoldOn();
        html_.Text(heading);
        html_.BoldOff();
        html_.Table(1, 1, kTableAttributes);
      }
      // kNoKeys is not a pool index, so it has to be tested before pool_ is read.
      const std::string* keys = p.keys == kNoKeys ? &keyColumns : &pool_[p.keys];
      WriteRecordRow("Row", keys->empty() ? "No Primary Key" : "Key: " + *keys, "Column Name",
                     oldCaption, undone_ ? "New Value (not written)" : "New Value",
                     "Applied Rule", isCleaning, 1);
    }
    std::snprintf(rowText, sizeof rowText, "%u", p.row);
    // Assigning to members reuses their capacity from record to record, where Record() would build
    // new strings each time.
    keyValues_.assign(arena_, p.text, p.keyLen);
    value_.assign(arena_, p.text + p.keyLen, p.valueLen);
    newValue_.assign(arena_, p.text + p.keyLen + p.valueLen, p.newLen);
    if (!marks_.empty()) {
      // Marks name the position in the order added, so the search uses order_[i] and not i: with
      // order_ 0, 2, 1, 3 the second row written looks for a mark on 2.
      const uint32_t index = order_[i];
      const auto m = std::lower_bound(
          marks_.begin(), marks_.end(), index,
          [](const std::pair<uint32_t, std::string>& e, uint32_t n) { return e.first < n; });
      if (m != marks_.end() && m->first == index) newValue_.insert(0, m->second + ": ");
    }
    WriteRecordRow(rowText, keyValues_, pool_[p.column], value_, newValue_, pool_[p.rule],
                   isCleaning, 0);
    // Since i starts at 0, the window gets its turn after the 1st row, the 51st, the 101st and so
    // on.
    if (i % kPumpInterval == 0) PumpMessage();
  }

  if (html) {
    // Without records no group was opened, and there is no table to close.
    if (inGroup) html_.Table(0, 1, nullptr);
    html_.Close(1);
  }
  return Finish();
}
