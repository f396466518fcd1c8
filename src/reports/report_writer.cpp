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
#include "reports/visible_value.h"

namespace {

using report_html::kHeaderRowAttributes;
using report_html::kTableAttributes;

// A write yields to the window every this many records.
constexpr size_t kPumpInterval = 50;

// `n` with its thousands grouped: 1,234,567.
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

std::string Anchor(int32_t number) { return "rule-" + std::to_string(number); }

}  // namespace

std::string report_html::LocalTime(const char* format) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  if (std::strftime(buf, sizeof buf, format, &tm) == 0) return "";
  return buf;
}

ReportWriter::ReportWriter() = default;
ReportWriter::~ReportWriter() = default;

void ReportWriter::Reset(int32_t format) {
  format_ = format;
  // Release the memory too: a large run's records are not needed again.
  std::vector<Packed>().swap(records_);
  std::string().swap(arena_);
  poolIndex_.clear();
  pool_.clear();
  currentKeys_ = kNoKeys;
  currentRule_ = kNoRule;
  rules_.clear();
  ruleRecords_.clear();
  marks_.clear();
  failedRules_.clear();
  outcome_.clear();
  undone_ = false;
}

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

void ReportWriter::SetRules(std::vector<ReportRule> rules) { rules_ = std::move(rules); }

void ReportWriter::SetRecordRule(uint32_t index) {
  currentRule_ = index;
  if (index != kNoRule && index >= ruleRecords_.size()) ruleRecords_.resize(size_t{index} + 1, 0);
}

void ReportWriter::SetOutcome(std::string text, bool undone) {
  outcome_ = std::move(text);
  undone_ = undone;
}

uint32_t ReportWriter::Intern(std::string_view text) {
  const auto it = poolIndex_.find(text);
  if (it != poolIndex_.end()) return it->second;
  const uint32_t id = static_cast<uint32_t>(pool_.size());
  pool_.emplace_back(text);
  poolIndex_.emplace(pool_.back(), id);
  return id;
}

void ReportWriter::AddRecord(uint32_t row, std::string_view table, std::string_view column,
                             std::string_view value, std::string_view newValue,
                             std::string_view appliedRule, std::string_view where,
                             std::string_view keyValues, bool valueNull, bool newValueNull) {
  Packed p{};
  p.row = row;
  p.table = Intern(table);
  p.column = Intern(column);
  p.where = Intern(where);
  p.rule = Intern(appliedRule);
  p.keys = currentKeys_;
  p.ruleId = currentRule_;
  if (currentRule_ != kNoRule) ++ruleRecords_[currentRule_];
  p.keyLen = static_cast<uint32_t>(keyValues.size());
  p.valueLen = static_cast<uint32_t>(value.size());
  p.newLen = static_cast<uint32_t>(newValue.size());
  p.text = arena_.size() | (valueNull ? kValueNullBit : 0) | (newValueNull ? kNewValueNullBit : 0);
  arena_.append(keyValues);
  arena_.append(value);
  arena_.append(newValue);
  records_.push_back(p);
}

void ReportWriter::SetKeyColumns(std::string_view keys) { currentKeys_ = Intern(keys); }

ReportRecord ReportWriter::Record(size_t i) const {
  const Packed& p = records_[i];
  ReportRecord r;
  r.table = pool_[p.table];
  r.column = pool_[p.column];
  r.where = pool_[p.where];
  r.appliedRule = pool_[p.rule];
  const uint64_t at = p.Offset();
  r.keyValues = arena_.substr(at, p.keyLen);
  r.value = arena_.substr(at + p.keyLen, p.valueLen);
  r.newValue = arena_.substr(at + p.keyLen + p.valueLen, p.newLen);
  r.row = p.row;
  r.valueNull = p.ValueNull();
  r.newValueNull = p.NewValueNull();
  return r;
}

int ReportWriter::CreateReportFile(const std::string& path) {
  file_.reset();
  try {
    auto file = std::make_unique<ReportFile>();
    if (!file->Create(path)) {
      lastError_ = file->Error();
      theLog.Bug("Report file not created: " + file->Error(), path, "ReportWriter", __LINE__);
      return 1;
    }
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

void ReportWriter::OpenHtmlDocument(const std::string& title, const char* style) {
  html_.Open(file_->Stream());
  html_.Head(title, style, 1);
  html_.Text("<p align=center><h3>" + title + "</h3></p>");
}

void ReportWriter::CellHtml(const std::string& html, bool bold) {
  html_.TableElem(1, nullptr);
  if (bold) html_.BoldOn();
  html_.Text(html);
  if (bold) html_.BoldOff();
  html_.TableElem(0, nullptr);
}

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
  RecordRow(row, key, column, value, false, newValue, false, appliedRule, isCleaning, isHeader);
}

void ReportWriter::RecordRow(const std::string& row, const std::string& key,
                             const std::string& column, const std::string& value, bool valueNull,
                             const std::string& newValue, bool newValueNull,
                             const std::string& appliedRule, int32_t isCleaning, int isHeader) {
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
  const auto valueCell = [&](const std::string& text, bool isNull) {
    if (bold) {
      CellHtml(HTML::Escape(text), true);
      return;
    }
    cell_.clear();
    AppendVisibleValue(cell_, text, isNull);
    CellHtml(cell_, false);
  };
  valueCell(value, valueNull);
  if (isCleaning != 0) valueCell(newValue, newValueNull);
  CellHtml(HTML::Escape(appliedRule), bold);
  html_.TableRow(0, 0, nullptr);
}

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

void ReportWriter::RuleOrder() {
  // A counting sort on the rule index: stable, one pass to count, one to place.
  const size_t buckets = ruleRecords_.size() + 1;  // the last: records of no rule
  bucketStart_.assign(buckets + 1, 0);
  const auto bucket = [&](uint32_t id) { return id < ruleRecords_.size() ? size_t{id} : buckets - 1; };
  for (uint32_t index : order_) ++bucketStart_[bucket(records_[index].ruleId) + 1];
  for (size_t b = 1; b <= buckets; ++b) bucketStart_[b] += bucketStart_[b - 1];
  scratch_.resize(order_.size());
  for (uint32_t index : order_) scratch_[bucketStart_[bucket(records_[index].ruleId)]++] = index;
  order_.swap(scratch_);
}

void ReportWriter::WriteSummary() {
  html_.Text("<h4 id=\"summary\">Summary</h4>\n");
  html_.Table(1, 1, (std::string(kTableAttributes) + " class=\"summary\"").c_str());
  html_.Text("<thead>");
  html_.TableRow(1, 0, kHeaderRowAttributes);
  for (const char* caption :
       {"Rule", "Table", "Column", "Description", "Rows Checked", "Wrong Rows", "Status"})
    CellHtml(caption, true);
  html_.TableRow(0, 0, nullptr);
  html_.Text("</thead>\n<tbody>\n");
  for (size_t i = 0; i < rules_.size(); ++i) {
    const ReportRule& r = rules_[i];
    const int64_t records = RuleRecordCount(static_cast<uint32_t>(i));
    const std::string link = records > 0 ? "<a href=\"#" + Anchor(r.number) + "\">" : "";
    const std::string unlink = records > 0 ? "</a>" : "";
    html_.TableRow(1, 0, nullptr);
    html_.TableElem(1, "class=num");
    html_.Text(link + std::to_string(r.number) + unlink);
    html_.TableElem(0, nullptr);
    CellHtml(HTML::Escape(r.table), false);
    CellHtml(HTML::Escape(r.column), false);
    CellHtml(HTML::Escape(r.description), false);
    html_.TableElem(1, "class=num");
    html_.Text(Grouped(r.rowsChecked));
    html_.TableElem(0, nullptr);
    html_.TableElem(1, "class=num");
    html_.Text(Grouped(r.wrongRows));
    html_.TableElem(0, nullptr);
    // The status word links to the rule's records when it has any.
    std::string status;
    if (r.couldNotRun) {
      status = "<span class=\"norun\">could not run</span>: " + HTML::Escape(r.failure);
    } else if (r.wrongRows > 0) {
      status = records > 0 ? "<a class=\"failed\" href=\"#" + Anchor(r.number) + "\">failed</a>"
                           : "<span class=\"failed\">failed</span>";
    } else {
      status = "<span class=\"passed\">passed</span>";
    }
    // Records that are not wrong rows: rows whose pattern search stopped at
    // a limit (the run reports them as undecided).
    if (records > r.wrongRows)
      status += ", " + link + Grouped(records - r.wrongRows) + " undecided" + unlink;
    else if (r.couldNotRun && records > 0)
      status += " (" + link + "records" + unlink + ")";
    CellHtml(status, false);
    html_.TableRow(0, 0, nullptr);
  }
  html_.Text("</tbody>\n");
  html_.Table(0, 1, nullptr);
}

void ReportWriter::GroupHeading(const Packed& p) {
  const ReportRule* rule = RuleOf(p.ruleId);
  // Each group is a section the browser lays out only when it comes into
  // view (the style sheet's content-visibility): a long report opens at
  // once. The height it stands for until then is about that of its rows,
  // so that the scroll bar and the links fit.
  int64_t rows = 50;
  if (rule != nullptr) {
    rows = RuleRecordCount(p.ruleId);
    if (recordLimit_ > 0 && rows > recordLimit_) rows = recordLimit_;
  }
  html_.Text("<section style=\"contain-intrinsic-size: auto " + std::to_string(rows * 21 + 60) +
             "px\">\n");
  std::string heading = "Table '" + HTML::Escape(pool_[p.table]) + "'";
  if (!pool_[p.where].empty()) heading += " for rows where " + HTML::Escape(pool_[p.where]);
  if (rule == nullptr) {
    html_.Text("<p class=\"group\">");
    html_.BoldOn();
    html_.Text(heading);
    html_.BoldOff();
    html_.Text("</p>\n");
    return;
  }
  html_.Text("<p class=\"group\" id=\"" + Anchor(rule->number) + "\">");
  html_.BoldOn();
  html_.Text(heading);
  html_.BoldOff();
  const int64_t records = RuleRecordCount(p.ruleId);
  html_.Text(" <span class=\"about\">&mdash; rule " + std::to_string(rule->number) + ", column " +
             HTML::Escape(rule->column) + ": " + HTML::Escape(rule->description) + " (" +
             Grouped(records) + (records == 1 ? " record" : " records") +
             ")</span> <a class=\"top\" href=\"#summary\">summary</a></p>\n");
}

void ReportWriter::EndGroup(int64_t leftOut) {
  html_.Text("</tbody>\n");
  html_.Table(0, 1, nullptr);
  if (leftOut > 0) {
    html_.Text("<p class=\"more\">" + Grouped(leftOut) +
               (leftOut == 1 ? " more record is" : " more records are") +
               " not listed: the report lists the first " + Grouped(recordLimit_) +
               " of each rule (project property MaxReportRows, 0 = all; the tab-separated "
               "formats list every record).</p>\n");
  }
  html_.Text("</section>\n");
}

ReportStatus ReportWriter::WriteExecutionReport(const std::string& path,
                                                const std::string& keyColumns, int32_t isCleaning) {
  if (CreateReportFile(path) != 0) return ReportStatus::kNotCreated;
  const std::string created = report_html::LocalTime("%d-%b-%Y %H:%M:%S");
  const bool html = format_ == FormatHtml;

  if (html) {
    OpenHtmlDocument(std::string("Execution Report for ") +
                         (isCleaning != 0 ? "Cleaning" : "Verification"),
                     report_html::kExecutionStyle);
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
    if (!rules_.empty()) WriteSummary();
  }

  const char* oldCaption = isCleaning != 0 ? "Old Value" : "Wrong Value";
  GroupOrder();
  if (html) RuleOrder();
  const int64_t limit = html ? recordLimit_ : 0;
  // The class tells the style sheet which columns hold values.
  const std::string recordsTable = std::string(kTableAttributes) +
                                   (isCleaning != 0 ? " class=\"cleaning\"" : " class=\"verification\"");
  // A group starts at the first record and wherever the rule, the table, the
  // row filter or the key columns change. A flag, not an empty current name,
  // marks "no group yet", so that records of a table named "" still get
  // their heading and their table.
  bool inGroup = false;
  uint32_t currentTable = 0;
  uint32_t currentWhere = 0;
  uint32_t currentKeys = kNoKeys;
  uint32_t currentRule = kNoRule;
  int64_t listed = 0, leftOut = 0;
  char rowText[16];
  for (size_t i = 0; i < order_.size(); ++i) {
    if (i % kPumpInterval == 0) PumpMessage();
    const Packed& p = records_[order_[i]];
    // Texts are pooled once each, so equal indexes mean equal texts.
    if (!inGroup || p.table != currentTable || p.where != currentWhere || p.keys != currentKeys ||
        (html && p.ruleId != currentRule)) {
      if (html && inGroup) EndGroup(leftOut);
      inGroup = true;
      currentTable = p.table;
      currentWhere = p.where;
      currentKeys = p.keys;
      currentRule = p.ruleId;
      listed = leftOut = 0;
      if (html) {
        GroupHeading(p);
        html_.Table(1, 1, recordsTable.c_str());
        html_.Text("<thead>");
      }
      const std::string* keys = p.keys == kNoKeys ? &keyColumns : &pool_[p.keys];
      WriteRecordRow("Row", keys->empty() ? "No Primary Key" : "Key: " + *keys, "Column Name",
                     oldCaption, undone_ ? "New Value (not written)" : "New Value",
                     "Applied Rule", isCleaning, 1);
      if (html) html_.Text("</thead>\n<tbody>\n");
    }
    if (limit > 0 && listed >= limit) {
      ++leftOut;
      continue;
    }
    ++listed;
    std::snprintf(rowText, sizeof rowText, "%u", p.row);
    const uint64_t at = p.Offset();
    keyValues_.assign(arena_, at, p.keyLen);
    value_.assign(arena_, at + p.keyLen, p.valueLen);
    newValue_.assign(arena_, at + p.keyLen + p.valueLen, p.newLen);
    bool newNull = p.NewValueNull();
    if (!marks_.empty()) {
      const uint32_t index = order_[i];
      const auto m = std::lower_bound(
          marks_.begin(), marks_.end(), index,
          [](const std::pair<uint32_t, std::string>& e, uint32_t n) { return e.first < n; });
      if (m != marks_.end() && m->first == index) {
        newValue_.insert(0, m->second + ": ");
        newNull = false;
      }
    }
    RecordRow(rowText, keyValues_, pool_[p.column], value_, p.ValueNull(), newValue_, newNull,
              pool_[p.rule], isCleaning, 0);
  }

  if (html) {
    if (inGroup) EndGroup(leftOut);
    html_.Close(1);
  }
  return Finish();
}
