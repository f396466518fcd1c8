/*
 * Collects the cells a run reports and writes them as an HTML document or as tab-separated lines.
 * Without a spill, AddRecord packs each record into records_ and arena_, and WriteExecutionReport
 * sorts indexes to those records into groups before formatting them. After StreamRecords,
 * AddRecord formats each listed row at once and appends it to the spill part of its group, and the
 * report copies those parts out in the same group order. Reset comes first, since it sets the
 * format and drops any spill; StreamRecords follows it, before the first record.
 */
#include "reports/report_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>

#include "common/log.h"
#include "common/ui_services.h"
#include "reports/record_spill.h"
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
    // A comma goes before a digit when the digits from it to the end are a multiple of three: in
    // 1234567 that is at i = 1 (six left) and i = 4 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

// The summary's links and the group headings both build the name here, from the rule's number and
// not its index, so that they meet.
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

// Drops what belongs to one run. The settings recordLimit_, spillFolder_ and connection_ are left
// as they are.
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
  // These remember ids in the pool just cleared. UINT32_MAX fails the range test in InternLike, so
  // the next text is looked up afresh.
  lastTable_ = lastWhere_ = lastColumn_ = UINT32_MAX;
  spill_.reset();
  std::vector<Segment>().swap(segments_);
  scanSegments_.clear();
  scanKeySets_.clear();
  scanOpen_ = false;
  scan_ = 0;
  lastSegment_ = UINT32_MAX;
  streamed_ = 0;
  escaped_.clear();
  hasEscaped_.clear();
}

// Reads format_, recordLimit_ and spillFolder_ now, so they must be set before the call; later
// changes do not reach rows already made. Call it before the first AddRecord: a streamed report is
// written from the spill parts alone, and records kept earlier are not in them. A limit of 0 means
// that every row is stored, as the tab-separated form requires.
void ReportWriter::StreamRecords(int32_t isCleaning) {
  spill_ = std::make_unique<RecordSpill>(spillFolder_);
  streamCleaning_ = isCleaning;
  streamLimit_ = format_ == FormatHtml ? recordLimit_ : 0;
}

// An estimate: each hash table entry is counted as its key, its value and two pointers, and the
// spill adds what it holds in memory, not the size of its file.
size_t ReportWriter::HeldBytes() const {
  size_t held = records_.capacity() * sizeof(Packed) + arena_.capacity();
  for (const std::string& text : pool_) held += sizeof text + text.capacity();
  held += poolIndex_.size() * (sizeof(std::string_view) + sizeof(uint32_t) + 2 * sizeof(void*));
  held += segments_.capacity() * sizeof(Segment);
  for (const Segment& s : segments_)
    held += s.ends.capacity() * sizeof(uint64_t) + s.lastRule.capacity() + s.lastRuleText.capacity();
  held += scanSegments_.size() * (sizeof(uint64_t) + sizeof(uint32_t) + 2 * sizeof(void*));
  for (const std::string& text : escaped_) held += sizeof text + text.capacity();
  held += line_.capacity() + keyValues_.capacity() + value_.capacity() + newValue_.capacity() +
          cell_.capacity();
  if (spill_) held += spill_->HeldBytes();
  return held;
}

// Escapes a pooled text on first use and keeps the result under the same id. The flag is separate
// because an empty text escapes to an empty one, which could not tell "made" from "not yet made".
// Use the returned reference before the next call, which may resize escaped_.
const std::string& ReportWriter::EscapedPooled(uint32_t id) {
  if (id >= escaped_.size()) {
    escaped_.resize(pool_.size());
    hasEscaped_.resize(pool_.size(), 0);
  }
  if (hasEscaped_[id] == 0) {
    AppendEscaped(escaped_[id], pool_[id]);
    hasEscaped_[id] = 1;
  }
  return escaped_[id];
}

void ReportWriter::AppendEscaped(std::string& out, std::string_view text) const {
  if (format_ == FormatHtml)
    HTML::AppendEscaped(out, text);
  else
    AppendTabField(out, text);
}

// Returns the segment for records of this table and filter under the current key columns and rule,
// making it when new. The index is also the number of the segment's spill part, so segments_ and
// the parts must grow together, as they do here and nowhere else.
uint32_t ReportWriter::SegmentFor(uint32_t table, uint32_t where) {
  if (!scanOpen_ || table != scanTable_ || where != scanWhere_) {
    // Consecutive records of one table and row filter come from one scan.
    scanOpen_ = true;
    // A table and filter that come back after another pair count as a new scan, just as GroupOrder
    // treats kept records. The lookup tables only serve the open scan and are emptied with it.
    ++scan_;
    scanTable_ = table;
    scanWhere_ = where;
    scanSegments_.clear();
    scanKeySets_.clear();
    lastSegment_ = UINT32_MAX;
  }
  // Tab-separated lines are not grouped by rule, so the rules of a scan share one part and their
  // lines stay in the order they came.
  const uint32_t rule = format_ == FormatHtml ? currentRule_ : kNoRule;
  // Key columns in the upper half, rule in the lower: keys 3 and rule 5 give 3 * 2^32 + 5 =
  // 12884901893, so no two pairs share a key.
  const uint64_t key = (uint64_t{currentKeys_} << 32) | rule;
  // A record like the one before it skips the hash lookup.
  if (lastSegment_ != UINT32_MAX && key == lastSegmentKey_) return lastSegment_;
  uint32_t index;
  const auto it = scanSegments_.find(key);
  if (it != scanSegments_.end()) {
    index = it->second;
  } else {
    // The rank is the place at which this key column set first appeared in the scan.
    // WriteStreamedRecords sorts by it to get the order that GroupOrder gives kept records.
    auto rank = std::find(scanKeySets_.begin(), scanKeySets_.end(), currentKeys_);
    if (rank == scanKeySets_.end()) rank = scanKeySets_.insert(rank, currentKeys_);
    index = static_cast<uint32_t>(segments_.size());
    Segment& s = segments_.emplace_back();
    s.scan = scan_;
    s.table = table;
    s.where = where;
    s.keys = currentKeys_;
    s.rule = rule;
    s.keyRank = static_cast<uint32_t>(rank - scanKeySets_.begin());
    spill_->AddPart();
    scanSegments_.emplace(key, index);
  }
  lastSegment_ = index;
  lastSegmentKey_ = key;
  return index;
}

// Attaches a note that WriteExecutionReport puts before the record's new value. `i` counts records
// in the order they were added, not in report order. marks_ stays sorted by it so that both places
// can use a binary search.
void ReportWriter::MarkRecord(size_t i, std::string_view note) {
  if (spill_) return;  // streamed records are written as they came
  const auto at = std::lower_bound(
      marks_.begin(), marks_.end(), static_cast<uint32_t>(i),
      [](const std::pair<uint32_t, std::string>& m, uint32_t n) { return m.first < n; });
  // A second note for the same record replaces the first.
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

// Sets the rule of the records added from now on; `index` is the 0-based place in the list given
// to SetRules, or kNoRule. The counters grow here, index 4 making room for five, so that AddRecord
// and CountUnlisted can increment without a range check.
void ReportWriter::SetRecordRule(uint32_t index) {
  currentRule_ = index;
  if (index != kNoRule && index >= ruleRecords_.size()) ruleRecords_.resize(size_t{index} + 1, 0);
}

void ReportWriter::SetOutcome(std::string text, bool undone) {
  outcome_ = std::move(text);
  undone_ = undone;
}

// Gives equal texts one id, which lets grouping compare numbers in place of strings.
uint32_t ReportWriter::Intern(std::string_view text) {
  const auto it = poolIndex_.find(text);
  if (it != poolIndex_.end()) return it->second;
  const uint32_t id = static_cast<uint32_t>(pool_.size());
  pool_.emplace_back(text);
  // The key is taken from the pooled copy, not from `text`, whose storage belongs to the caller
  // and may be gone by the next lookup.
  poolIndex_.emplace(pool_.back(), id);
  return id;
}

// Intern with a memory of one: when the text equals the one `last` names, a comparison replaces
// the hash lookup. Each caller keeps a separate `last` for tables, filters and columns, since
// these alternate within one record.
uint32_t ReportWriter::InternLike(std::string_view text, uint32_t& last) {
  if (last >= pool_.size() || pool_[last] != text) last = Intern(text);
  return last;
}

// Lets a caller skip preparing a record that would only be counted. True means that it has been
// counted here and must not go to AddRecord as well; false means that nothing was counted and
// AddRecord is still to be called. It stays false while records_ has room, because such a record
// must still be kept.
bool ReportWriter::CountUnlisted(std::string_view table, std::string_view where) {
  if (!spill_ || streamLimit_ <= 0 || records_.size() < kStreamedKept) return false;
  // The group AddRecord would find (made now if new: AddRecord finds it
  // again, in the same order).
  const uint32_t index = SegmentFor(InternLike(table, lastTable_), InternLike(where, lastWhere_));
  Segment& s = segments_[index];
  if (s.stored < streamLimit_) return false;
  // The same three counters that AddRecord raises, so the totals do not depend on which way a
  // record came.
  if (currentRule_ != kNoRule) ++ruleRecords_[currentRule_];
  ++streamed_;
  ++s.count;
  return true;
}

void ReportWriter::AddRecord(uint32_t row, std::string_view table, std::string_view column,
                             std::string_view value, std::string_view newValue,
                             std::string_view appliedRule, std::string_view where,
                             std::string_view keyValues, bool valueNull, bool newValueNull) {
  if (currentRule_ != kNoRule) ++ruleRecords_[currentRule_];
  // Without a spill every record is kept, as the report is made from them. With one, only the
  // first kStreamedKept are, for Record() to return.
  if (!spill_ || records_.size() < kStreamedKept) {
    Packed p{};
    p.row = row;
    p.table = Intern(table);
    p.column = Intern(column);
    p.where = Intern(where);
    p.rule = Intern(appliedRule);
    p.keys = currentKeys_;
    p.ruleId = currentRule_;
    p.keyLen = static_cast<uint32_t>(keyValues.size());
    p.valueLen = static_cast<uint32_t>(value.size());
    p.newLen = static_cast<uint32_t>(newValue.size());
    // The arena offset and the two NULL flags share one number. It must be taken before the
    // appends below, while the arena's size is still the place where this record starts.
    p.text =
        arena_.size() | (valueNull ? kValueNullBit : 0) | (newValueNull ? kNewValueNullBit : 0);
    // Only the lengths separate the three texts, so this order is what Record() and
    // WriteExecutionReport rely on. With offset 100 and lengths 3, 4 and 2, the key is at 100, the
    // value at 103 and the new value at 107.
    arena_.append(keyValues);
    arena_.append(value);
    arena_.append(newValue);
    records_.push_back(p);
  }
  if (spill_) {
    // Streamed: the record's row (HTML) or line (tab-separated) is made
    // here, once, and goes to the spill part of its group.
    ++streamed_;
    const uint32_t index = SegmentFor(InternLike(table, lastTable_), InternLike(where, lastWhere_));
    Segment& s = segments_[index];
    ++s.count;
    // Past the limit the row is counted but not made; the difference between count and stored ends
    // up in the group's "not listed" note.
    if (streamLimit_ > 0 && s.stored >= streamLimit_) return;
    const bool html = format_ == FormatHtml;
    // The escaped rule text is the row's last cell, kept with the row's ending for as long as the
    // segment's records carry the same rule text.
    if (s.lastRuleText.empty() || s.lastRule != appliedRule) {
      s.lastRule.assign(appliedRule);
      s.lastRuleText.clear();
      AppendEscaped(s.lastRuleText, appliedRule);
      // Marks the text as made, an empty rule text included.
      s.lastRuleText += html ? "</td></tr>\n" : "\r\n";
    }
    // A 32-bit number has at most ten digits, so to_chars cannot run out of room.
    char rowText[16];
    const auto end = std::to_chars(rowText, rowText + sizeof rowText, row).ptr;
    line_.clear();
    // These cells must match those of RecordRow in number and order, because the header row above
    // them is written through RecordRow.
    if (html) {
      line_ += "<tr><td>";
      line_.append(rowText, end);
      line_ += "</td><td>";
      HTML::AppendEscaped(line_, keyValues);
      line_ += "</td><td>";
      // Column names repeat, so the escaped form is made once per name and only copied here.
      line_ += EscapedPooled(InternLike(column, lastColumn_));
      line_ += "</td><td>";
      AppendVisibleValue(line_, value, valueNull);
      line_ += "</td><td>";
      if (streamCleaning_ != 0) {
        AppendVisibleValue(line_, newValue, newValueNull);
        line_ += "</td><td>";
      }
    } else {
      // As in RecordRow, the column name is not part of a tab-separated line.
      line_.append(rowText, end);
      line_ += '\t';
      AppendTabField(line_, keyValues);
      line_ += '\t';
      AppendTabField(line_, value);
      line_ += '\t';
      if (streamCleaning_ != 0) {
        AppendTabField(line_, newValue);
        line_ += '\t';
      }
    }
    line_ += s.lastRuleText;
    spill_->Append(index, line_);
    ++s.stored;
    // ends[k - 1] is the length of the first k rows: rows of 120 and 130 bytes give 120 and 250,
    // so listing one row copies 120 bytes. Without a limit parts are copied whole and need no such
    // marks.
    if (streamLimit_ > 0) s.ends.push_back(spill_->PartSize(index));
  }
}

// Holds for the records added from now on. An empty text still gets an id and is headed "No
// Primary Key", while kNoKeys, the state after Reset, falls back to the names passed to
// WriteExecutionReport.
void ReportWriter::SetKeyColumns(std::string_view keys) { currentKeys_ = Intern(keys); }

// Rebuilds a kept record by cutting its three texts out of the arena by length. An index past the
// end gives an empty record; while streaming, that includes records beyond the first
// kStreamedKept. Notes from MarkRecord are not applied.
ReportRecord ReportWriter::Record(size_t i) const {
  if (i >= records_.size()) return {};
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

// Returns 0 with file_ ready to write to, or 1 with lastError_ set and file_ null. The row writers
// test file_ for null, so it is assigned only once Create() has succeeded. An uncommitted file
// from an earlier call is dropped first, and its temporary file with it.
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

// Ends a write that CreateReportFile began, so file_ must not be null. A failed write to the
// stream during the report shows up here, through Commit(). The error text is copied before file_
// is released.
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

// The title goes into the heading as markup, without escaping, so it has to be fixed text and not
// data.
void ReportWriter::OpenHtmlDocument(const std::string& title, const char* style) {
  html_.Open(file_->Stream());
  html_.Head(title, style, 1);
  html_.Text("<p align=center><h3>" + title + "</h3></p>");
}

// Takes markup, not plain text: callers escape data before they pass it in.
void ReportWriter::CellHtml(const std::string& html, bool bold) {
  html_.TableElem(1, nullptr);
  if (bold) html_.BoldOn();
  html_.Text(html);
  if (bold) html_.BoldOff();
  html_.TableElem(0, nullptr);
}

// Label and value are markup here as well; WritePropertyRow is the variant that escapes plain
// text. Without an open file it does nothing.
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

// A row whose values are plain texts and never NULL. StartGroup uses it for the captions.
void ReportWriter::WriteRecordRow(const std::string& row, const std::string& key,
                                  const std::string& column, const std::string& value,
                                  const std::string& newValue, const std::string& appliedRule,
                                  int32_t isCleaning, int isHeader) {
  RecordRow(row, key, column, value, false, newValue, false, appliedRule, isCleaning, isHeader);
}

// Writes one row in the current format, a header row when isHeader is not 0. The new value appears
// only for a cleaning run, in header and data rows alike, so both must be given the same
// isCleaning.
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
  // One reused buffer for every cell's markup.
  const auto textCell = [&](const std::string& text) {
    cell_.clear();
    HTML::AppendEscaped(cell_, text);
    CellHtml(cell_, bold);
  };
  textCell(row);
  textCell(key);
  textCell(column);
  // Captions are written as plain text; only data cells go through AppendVisibleValue, with its
  // marks and its separate form for NULL.
  const auto valueCell = [&](const std::string& text, bool isNull) {
    if (bold) {
      textCell(text);
      return;
    }
    cell_.clear();
    AppendVisibleValue(cell_, text, isNull);
    CellHtml(cell_, false);
  };
  valueCell(value, valueNull);
  if (isCleaning != 0) valueCell(newValue, newValueNull);
  textCell(appliedRule);
  html_.TableRow(0, 0, nullptr);
}

// Fills order_ with the indexes of the kept records, scan by scan and, within a scan, one key
// column set after the other. Records 0, 1 and 2 of one scan with the key sets A, B and A come out
// as 0, 2, 1. Each scan is passed over once per key set.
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

// Reorders what GroupOrder left in order_, so it must run after it. Being stable, it keeps the
// scan and key set order within each rule.
void ReportWriter::RuleOrder() {
  // A counting sort on the rule index: stable, one pass to count, one to place.
  const size_t buckets = ruleRecords_.size() + 1;  // the last: records of no rule
  bucketStart_.assign(buckets + 1, 0);
  const auto bucket = [&](uint32_t id) { return id < ruleRecords_.size() ? size_t{id} : buckets - 1; };
  // Counts go one place up, so that the running sum turns them into start positions. Rule ids 1,
  // 0, 1 with two rules give 0, 1, 2, 0 and then 0, 1, 3, 3: rule 0 starts at 0, rule 1 at 1,
  // records of no rule at 3.
  for (uint32_t index : order_) ++bucketStart_[bucket(records_[index].ruleId) + 1];
  for (size_t b = 1; b <= buckets; ++b) bucketStart_[b] += bucketStart_[b - 1];
  scratch_.resize(order_.size());
  for (uint32_t index : order_) scratch_[bucketStart_[bucket(records_[index].ruleId)]++] = index;
  order_.swap(scratch_);
}

// Writes one row per entry of rules_. The position in that list is taken as the index given to
// SetRecordRule, so both must use the same order.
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
    // A rule without records has no group and so no anchor to link to. The count includes records
    // that the limit leaves out of the list.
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
    // A rule that could not run says so even when it has wrong rows or records, so that its
    // figures are not read as a full result.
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
    // Seven records and five wrong rows read "failed, 2 undecided"; two records and no wrong row
    // read "passed, 2 undecided".
    CellHtml(status, false);
    html_.TableRow(0, 0, nullptr);
  }
  html_.Text("</tbody>\n");
  html_.Table(0, 1, nullptr);
}

void ReportWriter::GroupHeading(uint32_t table, uint32_t where, uint32_t ruleId) {
  const ReportRule* rule = RuleOf(ruleId);
  // Each group is a section the browser lays out only when it comes into
  // view (the style sheet's content-visibility): a long report opens at
  // once. The height it stands for until then is about that of its rows,
  // so that the scroll bar and the links fit.
  int64_t rows = 50;
  // With 200 records and a limit of 100 the section stands for 100 * 21 + 60 = 2160 pixels;
  // without a rule the count is not known here and 50 rows are assumed.
  if (rule != nullptr) {
    rows = RuleRecordCount(ruleId);
    if (writeLimit_ > 0 && rows > writeLimit_) rows = writeLimit_;
  }
  html_.Text("<section style=\"contain-intrinsic-size: auto " + std::to_string(rows * 21 + 60) +
             "px\">\n");
  std::string heading = "Table '" + HTML::Escape(pool_[table]) + "'";
  if (!pool_[where].empty()) heading += " for rows where " + HTML::Escape(pool_[where]);
  // Records of no rule get a heading without an anchor, as no summary row links to them.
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
  const int64_t records = RuleRecordCount(ruleId);
  html_.Text(" <span class=\"about\">&mdash; rule " + std::to_string(rule->number) + ", column " +
             HTML::Escape(rule->column) + ": " + HTML::Escape(rule->description) + " (" +
             Grouped(records) + (records == 1 ? " record" : " records") +
             ")</span> <a class=\"top\" href=\"#summary\">summary</a></p>\n");
}

// Closes, in reverse order, what StartGroup opened: the table body, the table and the section.
// Each HTML group needs exactly one call before the next group starts or the document is closed.
void ReportWriter::EndGroup(int64_t leftOut) {
  html_.Text("</tbody>\n");
  html_.Table(0, 1, nullptr);
  if (leftOut > 0) {
    html_.Text("<p class=\"more\">" + Grouped(leftOut) +
               (leftOut == 1 ? " more record is" : " more records are") +
               " not listed: the report lists the first " + Grouped(writeLimit_) +
               " of each rule (project property MaxReportRows, 0 = all; the tab-separated "
               "formats list every record).</p>\n");
  }
  html_.Text("</section>\n");
}

// Opens a group: in HTML the section, heading and table, in the tab-separated form just a line of
// captions. EndGroup is its counterpart for HTML only.
void ReportWriter::StartGroup(uint32_t table, uint32_t where, uint32_t keys, uint32_t ruleId,
                              const std::string& keyColumns, int32_t isCleaning,
                              const std::string& recordsTable) {
  const bool html = format_ == FormatHtml;
  if (html) {
    GroupHeading(table, where, ruleId);
    html_.Table(1, 1, recordsTable.c_str());
    html_.Text("<thead>");
  }
  const std::string* names = keys == kNoKeys ? &keyColumns : &pool_[keys];
  // The captions go through the same code as the data rows, which keeps the two in the same
  // columns.
  WriteRecordRow("Row", names->empty() ? "No Primary Key" : "Key: " + *names, "Column Name",
                 isCleaning != 0 ? "Old Value" : "Wrong Value",
                 undone_ ? "New Value (not written)" : "New Value", "Applied Rule", isCleaning, 1);
  if (html) html_.Text("</thead>\n<tbody>\n");
}

// Copies the stored rows out group by group. False means that the spill could not be read back;
// errors of the output stream are left for Finish() to find.
bool ReportWriter::WriteStreamedRecords(const std::string& keyColumns, int32_t isCleaning,
                                        const std::string& recordsTable) {
  const bool html = format_ == FormatHtml;
  // The parts in the order of their groups: the tab-separated form takes
  // them as they were made (scan by scan, each scan's key sets in the order
  // they first appear); HTML takes the rules in the order of their indexes,
  // records of no rule last, and within a rule the same order.
  order_.resize(segments_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
  if (html) {
    const auto bucket = [&](uint32_t id) {
      return id < ruleRecords_.size() ? size_t{id} : ruleRecords_.size();
    };
    std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
      const Segment& x = segments_[a];
      const Segment& y = segments_[b];
      if (bucket(x.rule) != bucket(y.rule)) return bucket(x.rule) < bucket(y.rule);
      if (x.scan != y.scan) return x.scan < y.scan;
      return x.keyRank < y.keyRank;
    });
  }
  // Handed to CopyTo so that the window also gets its turn between the reads of one long part.
  const std::function<void()> pump = [] { PumpMessage(); };
  bool inGroup = false;
  const Segment* current = nullptr;
  int64_t listed = 0, leftOut = 0;
  for (uint32_t index : order_) {
    const Segment& s = segments_[index];
    PumpMessage();
    // Parts that follow each other with the same table, filter, key columns
    // (and rule, in HTML) are one group, as the kept records would be.
    if (!inGroup || s.table != current->table || s.where != current->where ||
        s.keys != current->keys || (html && s.rule != current->rule)) {
      if (html && inGroup) EndGroup(leftOut);
      inGroup = true;
      listed = leftOut = 0;
      StartGroup(s.table, s.where, s.keys, s.rule, keyColumns, isCleaning, recordsTable);
    }
    current = &s;
    // The limit holds for the group, which can span several parts. With a limit of 100 and two
    // parts of 80 rows, the first gives all 80 and the second 20, cut at ends[19].
    int64_t take = s.stored;
    if (writeLimit_ > 0) take = std::min(take, std::max<int64_t>(0, writeLimit_ - listed));
    const uint64_t bytes = take == s.stored ? spill_->PartSize(index)
                           : take == 0      ? 0
                                            : s.ends[static_cast<size_t>(take - 1)];
    if (take > 0 && !spill_->CopyTo(index, bytes, file_->Stream(), pump)) return false;
    listed += take;
    // Covers rows that were stored but not taken as well as records that were only counted: with
    // 500 counted, 100 stored and 100 taken, 400 are left out.
    leftOut += s.count - take;
  }
  if (html && inGroup) EndGroup(leftOut);
  return true;
}

// Writes the whole report: the file, then in HTML the properties and the summary, then the groups,
// and last the commit in Finish(). The target is replaced only by that last step, so the early
// returns leave it as it was.
ReportStatus ReportWriter::WriteExecutionReport(const std::string& path,
                                                const std::string& keyColumns, int32_t isCleaning) {
  if (spill_) {
    // The stored rows were made with or without a new value cell according to streamCleaning_, so
    // the captions have to follow it and not the argument.
    isCleaning = streamCleaning_;
    if (!spill_->Error().empty()) {
      // Records are missing: no report rather than one that leaves them out.
      lastError_ = "the report's records could not be stored (" + spill_->Error() + ")";
      theLog.Bug("Report file not written: " + lastError_, path, "ReportWriter", __LINE__);
      return ReportStatus::kNotCreated;
    }
  }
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

  // A streamed report uses the limit its rows were stored under. A higher recordLimit_ set since
  // could not bring back rows that were never made.
  writeLimit_ = html ? (spill_ ? streamLimit_ : recordLimit_) : 0;
  const int64_t limit = writeLimit_;
  // The class tells the style sheet which columns hold values.
  const std::string recordsTable = std::string(kTableAttributes) +
                                   (isCleaning != 0 ? " class=\"cleaning\"" : " class=\"verification\"");
  if (spill_) {
    if (!WriteStreamedRecords(keyColumns, isCleaning, recordsTable)) {
      lastError_ = "the report's records could not be read back (" + spill_->Error() + ")";
      theLog.Bug("Report file not written: " + lastError_, path, "ReportWriter", __LINE__);
      file_.reset();  // removes the temporary file; the target stays as it was
      return ReportStatus::kWriteFailed;
    }
    if (html) html_.Close(1);
    return Finish();
  }
  // HTML sorts by rule on top of the scan order; the tab-separated form keeps the scan order
  // alone.
  GroupOrder();
  if (html) RuleOrder();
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
      StartGroup(p.table, p.where, p.keys, p.ruleId, keyColumns, isCleaning, recordsTable);
    }
    // Tested after the group change, so that a record left out still opens its group and is
    // counted there.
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
        // The note becomes part of the text: "kept" before a NULL reads "kept: NULL". The flag
        // must go, or the cell would be shown as a bare NULL and the note lost.
        newValue_.insert(0, m->second + ": ");
        newNull = false;
      }
    }
    RecordRow(rowText, keyValues_, pool_[p.column], value_, p.ValueNull(), newValue_, newNull,
              pool_[p.rule], isCleaning, 0);
  }

  if (html) {
    // The loop ends a group only when the next one starts, so the last is still open here; with no
    // records there is none to end.
    if (inGroup) EndGroup(leftOut);
    html_.Close(1);
  }
  return Finish();
}
