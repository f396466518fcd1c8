#pragma once
// ReportWriter: collects the cells a run reports and writes them as an
// execution report, and writes the project report.
//
// The engine owns one writer for the program's life: a run calls Reset() when
// it starts, AddRecord() for each reported cell and WriteExecutionReport()
// when it ends. An HTML report holds a title, a properties table and, per
// group of records, a bold heading and a results table. A tab-separated
// report ("Excel" and "Text", byte-identical) holds per group one header
// line and one line per record, CR LF ended, and nothing else.
//
// Groups of the tab-separated form: consecutive records of one table and
// row filter come from one scan of the run. Within a scan, the records of
// each set of key columns (SetKeyColumns) form a group of their own, the
// sets in the order they first appear and each group's records in the order
// added; so every group has one key header that fits all of its key values.
// Records of tables A, B, A make three groups.
//
// An HTML report is written for the people who read it:
// - when the run gave its rules (SetRules), it opens with a summary, one
//   row per rule in the order given (rules that found nothing included):
//   table, column, description, rows checked, wrong rows and a status
//   ("passed", "failed", "could not run: REASON"); a row whose rule has
//   records links to them (#rule-N);
// - the records of each rule (SetRecordRule) form one group, the rules in
//   the order of SetRules, each group's records in the order added, under
//   the heading of its table; records of no rule follow, grouped as in the
//   tab-separated form;
// - each group lists at most SetRecordLimit records and says how many more
//   it left out; the summary's counts stay complete;
// - values are shown as they are (reports/visible_value.h): blanks and tabs
//   at either end marked, a NULL apart from a text "NULL", an empty text as
//   such;
// - the style sheet is in the file, with a print form; no scripts, no
//   files besides it.
// The tab-separated form is never capped and knows nothing of the summary.
//
// Both reports show the current connection: the description (without
// password) of the connection MainSession last connected with, read when
// the report is written.
//
// Inside HTML every data text (values, key values, table and column names,
// filters, rule texts, the connection) is escaped, so a value "<script>"
// shows as text. In the tab-separated form every field is escaped the COPY
// text way (reports/tab_field.h): a tab, CR, LF or backslash of a value, a
// key, a key column name or a rule text is written as \t, \r, \n or \\.
//
// A report is written to a temporary file and renamed over the target when
// complete (reports/report_file.h): a write that fails half-way leaves no
// half report and keeps an older file of the same name. Failures are logged
// and shown to no one; the runs put them into their outcome
// (engine/run_outcome.h) with LastError().
//
// Records are kept in one of two ways:
// - kept (the default): packed in memory, the texts a rule repeats on every
//   record (table, column, filter, rule text) stored once, the others in one
//   byte arena, about 48 bytes per record besides the text itself; Record()
//   and MarkRecord() serve them, and the report can be written again (a
//   cleaning run writes it before and after its statements run);
// - streamed (StreamRecords): each record is written out as it is added, in
//   its final form (escaped, its row markup or line made), into a private
//   spill (reports/record_spill.h) with one part per group to be, and the
//   report is assembled from the parts at the end. The per-rule texts are
//   escaped once per rule; an HTML report keeps no more of a group than its
//   cap lists (the rest is only counted); memory stays flat whatever the
//   number of records. The report is byte for byte the one the kept records
//   would give. The first kStreamedKept records are kept as well, for a
//   look at them (Record).
//
// Single-threaded, like the runs.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/html.h"
#include "reports/report_format.h"
#include "reports/report_record.h"
#include "reports/report_rule.h"

class RecordSpill;
class ReportFile;
class RuleCollection;
struct ProjectProperties;

// What a write ended with (the failure is in the log too).
enum class ReportStatus {
  kWritten,      // the whole report reached the file
  kNotCreated,   // the file could not be created: nothing was written
  kWriteFailed,  // writing failed half-way: the target is left as it was
};

class ReportWriter {
 public:
  ReportWriter();
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Sets the format of the write to come and drops every record; the
  // records added from now on are kept (see above).
  void Reset(int32_t format);

  // From now until the next Reset the records are streamed (see above):
  // `isCleaning` is the kind of the report to come (WriteExecutionReport's
  // own argument is then not used), the record limit in force now applies.
  // Record() serves the first kStreamedKept records only, MarkRecord() none
  // (a cleaning run, which marks, keeps its records). The spill is made
  // in SetSpillFolder's folder. REQUIRES: no record since Reset.
  void StreamRecords(int32_t isCleaning);
  bool Streaming() const { return spill_ != nullptr; }

  // Where streamed records spill ("" for the system's temporary folder,
  // the default). Kept by Reset.
  void SetSpillFolder(std::string folder) { spillFolder_ = std::move(folder); }

  // The bytes the writer holds in memory for its records (kept records,
  // pooled texts, the streamed parts' buffers and bookkeeping): a measure of
  // what a run costs, not of what the heap says.
  size_t HeldBytes() const;
  int32_t format() const { return format_; }

  // A record of `table` and `where` under the current rule and key columns
  // that the report will not list (a streamed report with a cap whose group
  // already lists as many as the cap allows, past the first records kept):
  // counted as AddRecord counts it, and true, so that the caller need not
  // make its texts. Otherwise false, and the caller adds the record.
  bool CountUnlisted(std::string_view table, std::string_view where);

  // Appends one record. Pass "" as `newValue` for none (verification); an
  // absent new value is stored as empty text. The texts are copied.
  // `valueNull` / `newValueNull`: the value (new value) is a NULL, its text
  // "NULL" (ReportRecord).
  void AddRecord(uint32_t row, std::string_view table, std::string_view column,
                 std::string_view value, std::string_view newValue, std::string_view appliedRule,
                 std::string_view where, std::string_view keyValues, bool valueNull = false,
                 bool newValueNull = false);

  // The rules of the run, in project order, for the summary of an HTML
  // report. Dropped by Reset.
  void SetRules(std::vector<ReportRule> rules);

  // The rule of the records added from now on: its position in the list
  // SetRules is given (before or after). Counts the records of each rule.
  // After Reset the records belong to no rule.
  void SetRecordRule(uint32_t index);

  // How many records of one rule (of one group) an HTML report lists at
  // most; 0 (the default) lists all, a negative limit too. Kept by Reset:
  // the owner sets it from the project (ProjectProperties::maxReportRows).
  void SetRecordLimit(int32_t limit) { recordLimit_ = limit > 0 ? limit : 0; }
  int32_t RecordLimit() const { return recordLimit_; }

  // The records added for rule `index` (SetRecordRule); 0 for none.
  int64_t RuleRecordCount(uint32_t index) const {
    return index < ruleRecords_.size() ? ruleRecords_[index] : 0;
  }

  // The names of the key columns ("ID,SUB"; "" for none) of the records
  // added from now on. A run sets them for each rule's records, so that
  // every header row names the key of the values under it. Records added
  // before any call (and after Reset) show the key columns given to
  // WriteExecutionReport.
  void SetKeyColumns(std::string_view keys);

  // Marks record `i` (its position in the order added): `note` goes in
  // front of its new value, as "NOTE: NEW VALUE" (a cleaning run marks the
  // records whose statement was refused). REQUIRES: i < RecordCount().
  void MarkRecord(size_t i, std::string_view note);

  // The rules of the run that could not run, one text each ("rule 5 on
  // cars.mgp: column 'mgp' not found in table 'cars'"): an HTML report lists
  // them under "Rules that could not run" after its properties; the
  // tab-separated form leaves them out. Dropped by Reset.
  void SetFailedRules(std::vector<std::string> lines);

  // What became of a cleaning run's statements ("Statements: 5 executed, 1
  // refused"; "Rolled back: nothing was changed"): an HTML report shows it
  // as the property "Outcome"; the tab-separated form keeps its lines as
  // they are and leaves it out. With `undone` the new values were not
  // written: in both forms their column is headed "New Value (not
  // written)". Dropped by Reset.
  void SetOutcome(std::string text, bool undone);

  // The connection the execution report and the project report name under
  // "Connection": the description of the session the rules read
  // (CONN_INFO::ConInfo, without secrets); "" (the default) names none. Kept
  // by Reset: the run that owns the writer sets it at every start.
  void SetConnection(std::string text) { connection_ = std::move(text); }
  const std::string& Connection() const { return connection_; }

  // The reason of the last write that did not end in kWritten.
  const std::string& LastError() const { return lastError_; }

  static constexpr size_t kStreamedKept = 100;

  // The records in the order added. REQUIRES: i < RecordCount(), and i <
  // kStreamedKept when they are streamed; past them an empty ReportRecord.
  size_t RecordCount() const { return spill_ ? streamed_ : records_.size(); }
  ReportRecord Record(size_t i) const;

  // Writes all records to `path`. `keyColumns` is the text every header row
  // shows ("Key: " and it, or "No Primary Key" when empty); `isCleaning` is 0
  // for a verification report, else a cleaning report (an "Old Value" and a
  // "New Value" column). Yields to the window (PumpMessage) every 50 kept
  // records, and every 64 KB of streamed ones. The records stay in the
  // writer. When the spill of streamed records failed (a full or missing
  // temporary folder), the file is not touched: kNotCreated, and LastError()
  // names the spill's failure.
  ReportStatus WriteExecutionReport(const std::string& path, const std::string& keyColumns,
                                    int32_t isCleaning);

  // Writes the project report, always HTML, whatever the format: the
  // properties (program version, time, connection, author and description
  // when not empty, both report file names), then a table of the
  // verification rules and one of the cleaning rules, each rule as its
  // description and note, in collection order. The records play no part.
  ReportStatus WriteProjectReport(const std::string& path, const RuleCollection& rules,
                                  const ProjectProperties& properties);

  // Creates the output file of a write: 0 when the write may go on, 1 when
  // it must stop (the failure is logged). Exceptions thrown while creating
  // the file are caught here and end in 1.
  int CreateReportFile(const std::string& path);

  // A two-cell row of a properties table of the write under way; the first
  // cell takes 40 % of the width, a header row is bold on grey. Both texts
  // are escaped. Does nothing when no write is under way.
  void WritePropertyRow(const std::string& label, const std::string& value, int isHeader);

  // One row of a results table of the write under way: in HTML the cells
  // row, key, column, value, new value (cleaning only) and applied rule, the
  // texts escaped; in a data row the value and the new value are shown as
  // reports/visible_value.h says (neither a NULL here); in the
  // tab-separated form one line without the column. Does nothing when no
  // write is under way.
  void WriteRecordRow(const std::string& row, const std::string& key, const std::string& column,
                      const std::string& value, const std::string& newValue,
                      const std::string& appliedRule, int32_t isCleaning, int isHeader);

 private:
  void RecordRow(const std::string& row, const std::string& key, const std::string& column,
                 const std::string& value, bool valueNull, const std::string& newValue,
                 bool newValueNull, const std::string& appliedRule, int32_t isCleaning,
                 int isHeader);
  // One record, packed. The four rule texts are indexes into the pool; key
  // values, value and new value stand one after the other in the arena.
  struct Packed {
    uint32_t row;
    uint32_t table, column, where, rule;
    uint32_t keyLen, valueLen, newLen;
    uint32_t keys;     // the key column names in force when it was added, or kNoKeys
    uint32_t ruleId;   // SetRecordRule's index in force, or kNoRule
    uint64_t text;     // offset of the key values in arena_, and the NULL flags
    uint64_t Offset() const { return text & kOffsetMask; }
    bool ValueNull() const { return (text & kValueNullBit) != 0; }
    bool NewValueNull() const { return (text & kNewValueNullBit) != 0; }
  };
  static constexpr uint32_t kNoKeys = UINT32_MAX;
  static constexpr uint32_t kNoRule = UINT32_MAX;
  static constexpr uint64_t kValueNullBit = uint64_t{1} << 63;
  static constexpr uint64_t kNewValueNullBit = uint64_t{1} << 62;
  static constexpr uint64_t kOffsetMask = kNewValueNullBit - 1;
  uint32_t currentKeys_ = kNoKeys;
  uint32_t currentRule_ = kNoRule;

  uint32_t Intern(std::string_view text);
  // Intern(text), first compared with the text `last` names: a run adds
  // record after record of one table, filter and column. Sets `last`.
  uint32_t InternLike(std::string_view text, uint32_t& last);
  uint32_t lastTable_ = UINT32_MAX, lastWhere_ = UINT32_MAX, lastColumn_ = UINT32_MAX;
  void PropertyRowHtml(const std::string& labelHtml, const std::string& valueHtml, int isHeader);
  void OpenHtmlDocument(const std::string& title, const char* style);
  void CellHtml(const std::string& html, bool bold);
  ReportStatus Finish();
  // Fills order_ with the record indexes in the order of their groups.
  void GroupOrder();
  // Reorders order_ (stably) by rule: the rules in the order of their
  // indexes, records of no rule last.
  void RuleOrder();
  void WriteSummary();
  // The heading of a group of the HTML report of table `table`, filter
  // `where` (pooled texts) and rule index `ruleId`.
  void GroupHeading(uint32_t table, uint32_t where, uint32_t ruleId);
  // The records of a streamed report, from the spill.
  bool WriteStreamedRecords(const std::string& keyColumns, int32_t isCleaning,
                            const std::string& recordsTable);
  // Starts a group of either form: the HTML heading and table head, the
  // header row.
  void StartGroup(uint32_t table, uint32_t where, uint32_t keys, uint32_t ruleId,
                  const std::string& keyColumns, int32_t isCleaning,
                  const std::string& recordsTable);
  // The spill part of a streamed record of the current scan with key
  // columns `keys` and rule `ruleId`, made when it is the first.
  uint32_t SegmentFor(uint32_t table, uint32_t where);
  // The pooled text `id`, escaped for the format of the write (HTML or a
  // tab-separated field), escaped once and kept.
  const std::string& EscapedPooled(uint32_t id);
  void AppendEscaped(std::string& out, std::string_view text) const;
  // Ends a group of the HTML report that left `leftOut` records out.
  void EndGroup(int64_t leftOut);
  // The summary entry of rule index `id`, or null.
  const ReportRule* RuleOf(uint32_t id) const {
    return id < rules_.size() ? &rules_[id] : nullptr;
  }
  void RuleTable(const RuleCollection& rules, int32_t kind);

  int32_t format_ = FormatHtml;
  std::vector<std::pair<uint32_t, std::string>> marks_;  // sorted by record
  std::vector<std::string> failedRules_;
  std::vector<ReportRule> rules_;
  std::vector<int64_t> ruleRecords_;  // per rule index
  int32_t recordLimit_ = 0;
  std::string outcome_;
  std::string connection_;
  bool undone_ = false;
  std::string lastError_;
  std::vector<Packed> records_;
  std::string arena_;
  std::deque<std::string> pool_;  // stable addresses for the index's keys
  std::unordered_map<std::string_view, uint32_t> poolIndex_;

  // Streamed records. A segment is the records of one scan (consecutive
  // records of one table and filter), one set of key columns and, for HTML,
  // one rule: one spill part each, its records in the order added.
  struct Segment {
    uint32_t scan, table, where, keys, rule;
    uint32_t keyRank;      // the place of `keys` among the key sets of its scan
    int64_t count = 0;     // the records added
    int64_t stored = 0;    // the records in the spill part
    std::vector<uint64_t> ends;  // HTML with a cap: where each stored record ends
    std::string lastRule, lastRuleText;  // the last applied rule, and escaped
  };
  std::unique_ptr<RecordSpill> spill_;
  std::string spillFolder_;
  int32_t streamCleaning_ = 0;
  int64_t streamLimit_ = 0;
  size_t streamed_ = 0;
  std::vector<Segment> segments_;
  std::unordered_map<uint64_t, uint32_t> scanSegments_;  // keys << 32 | rule -> segment
  std::vector<uint32_t> scanKeySets_;  // the key sets of the current scan, first seen first
  bool scanOpen_ = false;
  uint32_t scan_ = 0, scanTable_ = 0, scanWhere_ = 0;
  uint32_t lastSegment_ = UINT32_MAX;
  uint64_t lastSegmentKey_ = 0;
  std::vector<std::string> escaped_;  // by pooled text
  std::vector<char> hasEscaped_;
  int64_t writeLimit_ = 0;  // the cap of the write under way

  HTML html_;
  std::unique_ptr<ReportFile> file_;  // only while a write is under way
  // Reused for every record of a write.
  std::string line_, keyValues_, value_, newValue_, cell_;
  std::vector<uint32_t> order_, scratch_;
  std::vector<uint32_t> keySets_;
  std::vector<size_t> bucketStart_;
};
