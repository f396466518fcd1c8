#pragma once
// Runner: the rule execution engine. It reads the tables that the rules of a
// run name, one table and one row at a time, and decides every rule's
// condition on its column of the current row.
//
// Row source. MakeTableList gathers the tables of a run's rules in first-use
// order (all rules on one table share one scan, filtered by the `where` of
// the first of them). PrepareTable learns a table's primary key, counts its
// rows and opens its scan on statement 0 of the main session, with the
// statements of a ScanQuery (engine/scan_query.h: the narrow select list,
// or key pages where the session's driver holds every result whole in
// memory, read in constant memory); the caller fetches with FetchRow, calls
// ReadRow after each row and closes the scan with CDB::CloseCursor(0). A
// row filter is one expression: one that
// holds a statement separator (outside literals and comments, as the
// session's dialect reads it) is refused, its rules do not run, and the
// refusal is logged per rule and shown once (RefuseFilter). The row is held as texts with NULL flags in
// `rowValues` / `rowNull`, with each value's storage class in `rowClasses`
// (and a real's exact value in `rowReals`); the buffers are reused from row
// to row. The texts are views into the session's buffers (CDB::GetRow),
// valid until the next fetch: what must outlive the row (new values,
// report records, statements, lookup parameters) is copied.
//
// Conditions are decided by the Runner's ConditionEvaluator
// (engine/condition_evaluator.h) over the current row: a verification run
// reports a row whose condition is undecided (a pattern search stopped at a
// limit) as undecided (not as wrong), a cleaning run performs no action on
// it, and each run logs once per rule how many rows it could not decide.
//
// Per table, PrepareTable also decides once which rules of the run apply to
// which result column (`plan`); the run loops walk that plan and call
// CheckPlanned, which keeps per-rule translations in the rule's memo from
// row to row (ConditionEvaluator::CheckColumn).
//
// Errors are status codes: nothing here throws, and no bad table, column,
// query or connection ends a run. A table that cannot be read is skipped.
// Every rule that cannot run (its table, column or row filter cannot be
// read, a formula or lookup query fails, a compared date is no date in the
// session's format) is recorded once in `outcome` (engine/run_outcome.h),
// with the run's totals, its report and its execution; a rule whose column
// is missing or whose compared date cannot be read does not run.
//
// Workers. A run's scans (one per table and row filter) may run on up to
// `jobs` worker threads (engine/scan_workers.h), each with a Runner of its
// own over sessions of its own (RunnerHost::workerSession); the outcome,
// the report, the statements, the log and the messages come out in the
// order of the scans, as one worker gives them. One Runner object itself is
// used by one thread at a time: a run executes on the thread that calls it
// (the window's, which it lets work through PumpMessage between steps).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/db.h"
#include "common/time_counter.h"
#include "common/ui_services.h"
#include "engine/bound_statement.h"
#include "engine/condition_evaluator.h"
#include "engine/worker_session.h"
#include "engine/run_log.h"
#include "engine/run_outcome.h"
#include "engine/run_progress.h"
#include "engine/statement_builder.h"
#include "engine/run_rules.h"
#include "engine/scan_query.h"
#include "engine/table_scan.h"
#include "engine/table_progress.h"
#include "project/enums.h"
#include "regex/regexp.h"
#include "reports/report_writer.h"

class ScanRecords;

class Settings;
class Expression;
class ExecutionPage;
class RuleCollection;
class StatementReviewHost;
struct ExecCounts;
struct RulePreview;
class UiServices;
class VLibrary;
struct Rule;

// What the Runner needs from its owner (the application model). Everything
// is borrowed and must outlive the Runner.
struct RunnerHost {
  // The project's rules. Required.
  const RuleCollection* rules = nullptr;
  // The sessions, asked for anew at every table and query (connecting
  // replaces them). The main session scans the tables; the lookup session,
  // connected like it, runs the lookup queries. Either may be empty or give
  // null (no session: tables are skipped, lookups fail).
  std::function<CDB*()> mainSession;
  std::function<CDB*()> lookupSession;
  // Message boxes; null shows nothing.
  UiServices* ui = nullptr;
  // NullIsNull, LogLevel, DateConversion; null gives their defaults (0, 0, "").
  const Settings* settings = nullptr;
  // The owner's flags: console mode (the pages are not touched; null: not
  // console mode) and the stop request, polled before each table, row and
  // rule (null: never stopped); with workers every worker polls it, so it
  // is set as a signal handler sets a flag: one store of a whole int.
  const int32_t* consoleMode = nullptr;
  const std::atomic<int32_t>* stopRequested = nullptr;
  // The value library file opened at the first run.
  std::string libraryPath;
  // Shows a cleaning run's statements for review outside console mode (the
  // statement dialog; engine/statement_review_host.h). Null: outside console
  // mode the statements are not executed (logged).
  StatementReviewHost* reviewer = nullptr;
  // The bounds of the rules' pattern searches (regex/regexp.h): the engine's
  // defaults unless the owner lowers them.
  RegExpLimits patternLimits;
  // A table's scan reads only the columns its rules can use (see
  // ScanQuery::Columns, engine/scan_query.h); true reads every column, as
  // "select *" does. The reports, statements and outcomes are the same
  // either way.
  bool readEveryColumn = false;
  // A scan's SQLite integers are read as numbers, and compared as such
  // where a check compares integers; true reads them as text only (as
  // through ODBC). The reports, statements and outcomes are the same either
  // way.
  bool integersAsText = false;
  // In console mode, told how far each table's scan has got
  // (engine/table_progress.h); empty: nothing is told. The window's page
  // shows its own progress. With workers it is called on the thread that
  // runs the run, or on a worker's thread with the calls one after the
  // other (never two at once), one table at a time.
  TableProgressFn tableProgress;
  // Opens the session of worker `worker` of a run with more than one job
  // (engine/worker_session.h); empty: the run reads on the main session
  // alone.
  WorkerSessionFn workerSession;
};

class Runner {
 public:
  explicit Runner(RunnerHost host);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // ---- Run set-up -------------------------------------------------------

  // Prepares a run of kind `kind` (0 verification, 1 cleaning) with `runOne`
  // as set by the caller: opens the value library at the first run of the
  // program's life, reads the settings, clears the lookup memories and the
  // once-per-run message record, builds the table list, clears `page`
  // (except in console mode; may be null), takes the date format from the
  // main session and attaches the evaluator.
  void StartRun(ExecutionPage* page, int32_t kind);

  // ---- Runs (runner_verify.cpp, runner_clean.cpp) -----------------------

  // A verification run: every row of every table of the enabled
  // verification rules (or of rule `run_one` alone, its 0-based position
  // among the verification rules; -1 for all), each rule decided on its
  // column; a row whose condition is false is counted in `hits` and, when
  // `report_file` is not empty, reported; an undecided row is reported with
  // an applied rule that starts "Undecided (pattern search stopped: LIMIT): "
  // and is not counted in `hits`. `format` is the report's
  // ReportFormat; `report_file` may hold $DATE$ and $TIME$. Always 0: what
  // the run ended with is in `outcome`.
  int32_t RunVerification(ExecutionPage* page, int32_t run_one, int32_t format,
                          const std::string& report_file);
  // A cleaning run: every rule whose condition holds performs its action on
  // the row and makes its statements, which are executed at the run end (in
  // console mode all of them, else after review through the host's
  // reviewer). A rule with `terminate` that performs its action ends the
  // cleaning of its table: the rest of the row and of the scan, and every
  // later scan of the same table (rules with other row filters) are
  // skipped. A rule whose condition is undecided does nothing on the row;
  // its report record has the new value "Undecided (pattern search stopped:
  // LIMIT): no action.". Arguments as for RunVerification, `run_one`
  // counting the cleaning rules. Always 0 (see `outcome`).
  int32_t RunCleaning(ExecutionPage* page, int32_t run_one, int32_t format,
                      const std::string& report_file);
  // The run end of both kinds: unless stopped, writes the report (when
  // `report_file` is not empty; `reportName` becomes its expanded name; an
  // HTML report lists the rules that could not run) and, for kind 1,
  // executes `statements`: in console mode all of them, only when the
  // report asked for was written; otherwise those the host's reviewer left
  // checked when it chose Execute (StatementReviewHost), each refusal shown
  // through the reviewer's ExecutionUi. Either way the execution honours
  // allOrNothing (or the setting AllOrNothing) and the stop request, and
  // the report is written again with its outcome (RecordExecution). Logs
  // the timing; writes the final
  // figures (or "Cancelled") into the last table's page line; opens the
  // report outside console mode when the setting OpenReport is on and this
  // run wrote it.
  void FinishRun(ExecutionPage* page, int32_t kind, const std::string& report_file);
  // The run's rules as the summary of its report lists them: from
  // outcome.ruleResults and outcome.failures, in project order.
  std::vector<ReportRule> SummaryRules() const;

  // ---- Preview (runner_preview.cpp) ---------------------------------------

  // The editors' preview (engine/rule_preview.h) of the rules of kind `kind`
  // in the host's collection, which holds one rule: StartRun, then the first
  // `row_limit` rows of its scan through the runs' own per-row steps, into
  // `out`. No report is written, no statement executed; `statements` is
  // empty afterwards.
  void Preview(int32_t kind, int32_t row_limit, RulePreview& out);

  // ---- Statements (engine/statement_builder.h) ---------------------------
  // Each statement has a review text, with every value written in as a safe
  // literal, and the SQL that runs, with every value bound: a value as read
  // in the storage class it was read with, the value an action made as its
  // text. The builder reads the current row (rowValues, rowNull, rowClasses,
  // rowReals, newValues, newNull) and the table's key (hasPrimaryKey,
  // pkColumns) from this Runner's fields; PrepareTable points it at the
  // table's session and the run's DateConversion.

  // Appends "update TABLE set COLUMN=VALUE where ..." for column `c` of the
  // current row (its new value, or NULL; a value no rule changed goes back
  // as read) to `statements`. Logs "Wrong input structures" and makes
  // nothing when the row buffers do not match `columns`.
  void MakeUpdate(const std::string& table, int32_t c);
  // Appends "delete from TABLE where ..." for the current row.
  void MakeDelete(const std::string& table) { statementBuilder_.AppendDelete(statements, table); }
  // See StatementBuilder::ReplaceSubstring.
  static int32_t ReplaceSubstring(std::string& out, std::string_view text,
                                  std::string_view search, std::string_view replacement,
                                  int32_t all) {
    return StatementBuilder::ReplaceSubstring(out, text, search, replacement, all);
  }

  // Closes the private sessions that lookups of rules with their own
  // connection kept open during the run.
  void ReleaseLookupSessions() { conditions_.ReleaseLookupSessions(); }

  // ---- Row source -------------------------------------------------------

  // Fills `tables` and `tableWheres` from the enabled rules of `kind`
  // (honouring `runOne`), one scan per table and row filter (RunRules::Scans,
  // engine/run_rules.h), and adds the rules taking part to `outcome`.
  void MakeTableList(int32_t kind);

  // Readies table `index` of `tables` (its key, count, scan and plan of
  // rules per column): 1 when its rows can be fetched on
  // statement 0 of the main session, 0 when the table must be skipped (no
  // session, the count or the select failed, an index out of range).
  int32_t PrepareTable(int32_t index);

  // Reads the current row into `rowValues` (views, see the top of this
  // file) / `rowNull`, each value's storage class into `rowClasses` and a
  // real's exact value into `rowReals` (and, when `verification` is 0,
  // copies the values into `newValues` / `newNull`).
  void ReadRow(int32_t verification) {
    scan_.ReadRow(static_cast<size_t>(columnCount), verification == 0, host_.integersAsText);
  }
  // The next row of the current table's scan on statement 0 (the next key
  // page is read when one ends); false at the end or on an error (with
  // LastError of the main session). The caller must have read the previous
  // row with ReadRow: its key starts the next page.
  bool FetchRow() { return scan_.FetchRow(); }
  // After the row loop of table `index`: a scan that FetchRow ended on a
  // failure (not at its end) records it for the table's rules, naming the
  // connection when it was lost and the last row read. Rows read before
  // stay checked; the run's outcome fails.
  void NoteBrokenScan(int32_t index);
  // Rows per key page of a paged scan; 0 reads every table in one scan.
  int32_t scanPageRows = 10000;
  // With more than one job, a verification scan without a row filter of a
  // table of at least this many rows (estimated) is read in ranges by
  // several workers (engine/table_ranges.h), when the run has fewer scans
  // than jobs; 0 never splits a table.
  int32_t splitRows = 200000;
  // The bytes of report records the waiting verification pieces of a run on
  // several workers hold at most, together (each an equal share), while the
  // pieces before them run (engine/scan_workers.h).
  size_t workerHeldBytes = size_t{32} << 20;
  // True while the current table is read by key pages.
  bool ScanPaged() const { return scan_.Paged(); }

  // The positions in `columns` of the key columns of the rule's report
  // records, in result order: the columns its `Key` list names, or the
  // primary key's (`pkColumns`) when the list is empty or names no column
  // of the table. Each rule has its own; valid until the next call.
  const std::vector<uint16_t>& RuleKeyColumns(const Rule& rule);

  // The key values of the current row for a report record of `rule`: the
  // texts of RuleKeyColumns(rule) joined with ",". Valid until the next
  // call; the text is reused, so a record costs no allocation.
  const std::string& MakeKeyValues(const Rule& rule);
  // The names of RuleKeyColumns(rule), joined with ",": the key header of
  // the rule's report records. Valid until the next call.
  const std::string& KeyColumnNames(const Rule& rule);

  // One rule of the run that applies to the current table.
  struct PlannedRule {
    size_t ruleIndex = 0;  // position in the RuleCollection
    int32_t number = 0;    // position among the rules of the run's kind
    int32_t column = -1;   // position in `columns`; -1: not in the result
    const Rule* rule = nullptr;
    // Rows of this scan on which the rule's condition was undecided, and the
    // limit that stopped the first of them.
    int64_t undecidedRows = 0;
    SearchStatus firstLimit = SearchStatus::kNoMatch;
    using Memo = RuleMemo;
    Memo memo;
    // Rows of this scan the rule decided (CheckPlanned calls), and those it
    // found wrong (verification) or acted on.
    int64_t checks = 0;
    int64_t hits = 0;
    // The rule's entry in outcome.ruleResults.
    size_t result = 0;
  };
  // The rules of the run on the current table in RuleCollection order, each
  // with its result column; filled by PrepareTable.
  std::vector<PlannedRule> plan;

  // The planned rule's condition on the current row (its column's value,
  // NULL flag and type), keeping the rule's translations
  // (ConditionEvaluator::CheckColumn); an undecided answer is counted in the
  // entry. REQUIRES: entry.column >= 0. Inline: the row loops call it for
  // every rule on every row.
  int32_t CheckPlanned(PlannedRule& entry) {
    if (entry.column < 0 || static_cast<size_t>(entry.column) >= rowValues.size()) return 0;
    ++entry.checks;
    const int32_t result =
        conditions_.CheckColumn(*entry.rule, entry.column, entry.memo, entry.number + 1);
    if (result == kUndecided && entry.undecidedRows++ == 0)
      entry.firstLimit = conditions_.UndecidedLimit();
    return result;
  }

  // What CheckPlanned answers when a pattern search could not decide.
  static constexpr int32_t kUndecided = ConditionEvaluator::kUndecided;
  // The conditions of the current row (the run starts them).
  ConditionEvaluator& Conditions() { return conditions_; }

  // ---- Fields (the runs and reports read them) ---------------------------

  // What the last run ended with; reset when a run starts.
  RunOutcome outcome;
  // A cleaning run's execution is all or nothing: a refused statement rolls
  // back every statement of the run. Set by the caller; a run also takes it
  // from the setting AllOrNothing.
  int32_t allOrNothing = 0;
  // The most worker threads a run reads its scans on (1: the main session
  // alone, on the calling thread). Set by the caller; more than one needs
  // the host's workerSession. A window run's thread keeps the window working
  // and writes the page while the workers read (engine/scan_workers.h).
  int32_t jobs = 1;

  // The run.
  int32_t runOne = -1;
  int32_t runKind = 0;
  std::vector<std::string> tables;
  std::vector<std::string> tableWheres;

  // The current table.
  std::vector<FLD_DESC> columns;
  int32_t columnCount = 0;
  int32_t rowCount = 0;
  std::vector<PK_DESC> primaryKeys;
  int32_t hasPrimaryKey = 0;
  std::vector<uint16_t> pkColumns;
  std::vector<std::string> allColumnNames;
  std::string tableFullName;  // the table's SQL name (owner-qualified, quoted)
  int32_t progressItem = -1;
  int32_t rowsRead = 0;
  int32_t checks = 0;
  int32_t hits = 0;

  // The current row. The views of `rowValues` point into the session's row
  // (valid until the next fetch) or, for a NULL under NullIsNull, at a
  // constant "NULL".
  std::vector<std::string_view> rowValues;
  std::vector<int32_t> rowNull;
  std::vector<std::string> newValues;
  std::vector<int32_t> newNull;
  // Per column of the current row: the storage class it was read with (on
  // SQLite its own, through ODBC text) and, for a real, its exact value.
  std::vector<DbValueClass> rowClasses;
  std::vector<double> rowReals;
  // Per column: an integer's value where the session read it as a number
  // (DbRow::integers; 0 otherwise, and always 0 through ODBC and libpq).
  std::vector<int64_t> rowIntegers;
  bool rowHasIntegers = false;

  // Settings of the run.
  int32_t nullIsNull = 0;
  int32_t logLevel = 0;
  std::string dateConversion;
  std::string dateFormat;
  ExecutionPage* page = nullptr;

  // The runs (runner_verify.cpp, runner_clean.cpp).
  int32_t reportFormat = 0;
  std::string reportName;           // the last report written, after macro expansion
  TimeCounter timer;               // started at run start
  ReportWriter report;              // reused by every run
  std::vector<BoundStatement> statements;  // a cleaning run's statements, emptied at run start
  std::string appliedRuleText;      // the applied rule of the last report record

  // The value library: made and opened at the first run, null before.
  VLibrary* Library() const { return library_.get(); }

  // Scan `i` of the run under way (after StartRun): a verification or a
  // cleaning scan of `tables[i]`, its records reported when `reporting`;
  // `interval` is the progress interval carried from scan to scan. A
  // cleaning scan that a `terminate` rule of an earlier scan of the same
  // table ended is skipped. True when the scan was begun (PrepareTable was
  // called), false when it was skipped.
  bool RunScan(size_t i, bool reporting, int32_t& interval);

 private:
  friend class ScanWorkers;

  bool ConsoleMode() const;
  // The stop request: the host's flag, or the program's stopRequested.
  bool Stopped() const;
  // Builds appliedRuleText for `entry` after its evaluation.
  void MakeAppliedRule(const PlannedRule& entry);
  // Per table: each planned rule's note or description (ruleTexts_), and the
  // plan positions in column order (cleaning, columnOrder_).
  void PrepareRuleTexts();
  // Logs, for each rule of the run on table `index` with its row filter,
  // that it does not run because the filter holds a statement separator,
  // and tells the user once (PrepareTable prepares each filter once a run).
  void RefuseFilter(int32_t index);
  // PrepareTable(i) for a run loop, with the per-table run state (key class,
  // rule texts); false when the table cannot be read.
  bool BeginRunTable(size_t i);
  // Tells the displays how far the current table has got (ReportProgress),
  // adapts the progress interval to the rate and lets the window work. In
  // console mode the interval aims at about ten reports a second, in the
  // window at about one.
  void ShowProgress(int32_t& interval);
  // Whether the row loops call ShowProgress: for the window's page, or in
  // console mode for the host's tableProgress.
  bool ShowsProgress() const;
  // Tells the run's displays (engine/run_progress.h) that the current table
  // (progressTable_) has begun, has read rowsRead rows, or has ended, with
  // its figures: the window's page (not in console mode) and the host's
  // tableProgress (when set).
  enum class ProgressStep { kBegun, kRead, kEnded };
  void ReportProgress(ProgressStep step);
  // The kind-1 step of FinishRun: executes `statements`.
  void ExecuteRunStatements(ExecutionPage* page);
  // Puts what the execution did into `outcome` and completes the report
  // written before it: the records of refused statements marked, the
  // outcome added, the file written again.
  void RecordExecution(const ExecCounts& counts);
  // One verification rule on the current row (row number `row` of `table`'s
  // scan): decides it, counts a wrong row and, with `reporting`, reports a
  // wrong or undecided one.
  void VerifyPlanned(PlannedRule& entry, int32_t row, const std::string& table, bool reporting);
  // Orders the cleaning rules of the current table for CleanRow
  // (columnOrder_): by column, and per column in rule-list order.
  void OrderPlanByColumn();
  // The cleaning rules on the current row (row number `row` of the scan),
  // each deciding its condition and performing its action; true when a rule
  // with `terminate` acted (the table's cleaning ends).
  bool CleanRow(int32_t row, bool reporting);
  // Performs the action of a cleaning rule whose condition held on column
  // `c` of the current row, then reports it.
  void PerformAction(const PlannedRule& entry, bool reporting, int32_t row);
  // For an action that makes column `c`'s new value from the value as read
  // (replace substring, trims): the new value is NULL exactly when the value
  // was read as NULL, unless a "set NULL" of the row is in force.
  void KeepReadNull(size_t c);
  // The report record of a cleaning rule whose condition was undecided on
  // the current row: the old value, "Undecided (...): no action." as the new
  // value.
  void ReportUndecided(const PlannedRule& entry, int32_t row);
  // The where text of the current row into `out` (appended).
  void AppendWhere(std::string& out) { statementBuilder_.AppendWhere(out); }
  // The dialect of the session the run's statements go to (main_).
  const SqlDialectInfo& Dialect() const { return statementBuilder_.Target().dialect; }
  // True for a SQLite column without a type of its own (no declared type):
  // it compares by the stored value's own kind.
  bool UntypedSqliteColumn(int32_t c) const { return statementBuilder_.UntypedSqliteColumn(c); }
  CDB* ScanSession() const;
  // The rules of the run under way (runKind, runOne).
  RunRules Rules() const { return RunRules(host_.rules, runKind, runOne); }
  // The statements of the scan of table `index` (in range, after
  // PrepareTable has set its name and key) on the main session.
  ScanQuery QueryFor(int32_t index) const;
  CDB* LookupDb() const;
  // The record text of an undecided condition: "Undecided (pattern search
  // stopped: LIMIT)"; reused.
  const std::string& UndecidedText() { return conditions_.UndecidedText(); }
  // Logs, for each rule of the scan just ended that was undecided on some
  // rows, how many (one entry per rule: a rule belongs to one scan).
  void LogUndecidedRules();
  // Records in `outcome` that rule `rule` (number `number`, 1-based) cannot
  // run, unless it is recorded already.
  void RecordFailure(int32_t number, const Rule& rule, RuleFailureCause cause,
                     std::string reason);
  // The same for a rule the conditions could not run (number 0: decided
  // outside a plan, found by its place among the rules of the run's kind).
  void RecordRuleFailure(const Rule& rule, int32_t number, RuleFailureCause cause,
                         const std::string& reason);
  // Records `cause` for every rule of the run on table `index` with its row
  // filter.
  void RecordTableFailure(int32_t index, RuleFailureCause cause, const std::string& reason);
  // The count or the select of table `index` failed: records the failure
  // of its rules (the row filter's, when the table reads without it).
  void ReadFailed(int32_t index, const std::string& filter);
  // Marks the planned rules whose compared dates are no dates in the
  // session's date format as failed (they do not run).
  void CheckDateOperands();
  // Adds the current scan's figures to `outcome`.
  void AddScanTotals();
  // Notes in the rule's outcome entry the value of a row that `entry` found
  // wrong or acted on, while fewer than RuleResult::kFirstWrongValues are
  // noted (later rows cost a comparison, nothing more).
  void NoteWrongValue(const PlannedRule& entry);

  RunnerHost host_;
  // The index in `tables` of the table being read (BeginRunTable).
  size_t progressTable_ = 0;
  std::unique_ptr<VLibrary> library_;
  bool libraryOpened_ = false;
  CDB* main_ = nullptr;  // the main session of the current table
  // A scan of this run lost its connection, so that the tables after it
  // are not read (their rules say so).
  bool connectionLost_ = false;

  // The runs.
  bool lastTableRead_ = false;  // the last table prepared could be read
  // The scans of this run that a rule with `terminate` ended (cleaning).
  std::vector<char> scanEnded_;
  // Where the scans' log entries go, for the Runner's life.
  RunLog runLog_;
  // A worker reading one range of a table (engine/table_ranges.h): the
  // range's predicate, ANDed to the scan's select ("" for the whole table),
  // its estimated rows (the progress total, no count is made), the number
  // added to the row numbers of the records it reports straight into a
  // report, and whether the log of the rules' undecided rows is left to the
  // lead (who sums the ranges).
  std::string rangeFilter_;
  int32_t rangeRows_ = 0;
  uint32_t reportRowOffset_ = 0;
  bool deferUndecided_ = false;
  // The first range of a table read in ranges for the window: its page
  // line names the table's rows (estimate or count) as a whole scan does.
  bool pageCountsWholeTable_ = false;
  // A worker's Runner (BeginWorkerRun): it never lets the window work, the
  // window's thread does that while the workers read.
  bool worker_ = false;
  // PumpMessage, on the run's own thread only (not on a worker's).
  void Pump() const {
    if (!worker_) PumpMessage();
  }
  // The log entry of a rule that was undecided on `rows` rows of a scan.
  void LogUndecidedRule(int64_t rows, SearchStatus first, const std::string& context);
  // Runs the scans of the run, on workers when the run has more than one
  // job (engine/scan_workers.h), else one after the other here.
  void RunScans(bool reporting);
  void VerifyScan(size_t i, bool reporting, int32_t& interval);
  void CleanScan(size_t i, bool reporting, int32_t& interval);
  // Prepares this Runner to run scans of `lead`'s run (after lead's
  // StartRun) as one of its workers: the run's tables, settings, date
  // format and rules, an outcome with the rules' entries and no counts.
  void BeginWorkerRun(const Runner& lead);
  // Where the scans' report records go: `report`, or while a worker's scan
  // waits for its turn, that scan's buffer (engine/scan_records.h). The
  // report calls of the run loops go through these.
  ReportWriter* reportOut_ = &report;
  ScanRecords* capture_ = nullptr;
  // Called when the buffer holds more than captureLimit_ bytes (a waiting
  // piece of a worker): it may wait for the piece's turn and switch the
  // Runner to writing straight into the report (engine/scan_workers.h).
  std::function<void()> captureFull_;
  size_t captureLimit_ = 0;
  void ReportKeyColumns(std::string_view keys);
  void ReportRecordRule(uint32_t index);
  void ReportRecord(uint32_t row, std::string_view table, std::string_view column,
                    std::string_view value, std::string_view newValue, std::string_view appliedRule,
                    std::string_view where, std::string_view keyValues, bool valueNull,
                    bool newValueNull = false);
  // The records reported so far where they go (the position of the next).
  size_t ReportedCount() const;
  // Hands the report writer the key names of `rule`'s records when they
  // differ from the ones it holds (reportKeys_, once reportKeysSet_).
  void SetReportKeys(const Rule& rule);
  std::string reportKeys_;
  bool reportKeysSet_ = false;

  // The key columns of the current table's report records for one `Key`
  // list: the columns it names, or those of the primary key when it names
  // none of the table's columns (`fallback`).
  struct KeyChoice {
    std::vector<std::string> key;
    std::vector<uint16_t> columns;
    std::string names;
    bool fallback = false;
  };
  // The choice for `rule`'s list, made at its first use in the table. The
  // reference is valid until the next call.
  const KeyChoice& KeyChoiceFor(const Rule& rule);
  // Forgets the choices (a new table).
  void ClearKeyChoices();
  // Logs each planned rule whose key list names no column of the table.
  void LogKeyFallbacks();
  KeyChoice primaryChoice_;  // rules without a key list
  bool primaryChoiceReady_ = false;
  std::vector<KeyChoice> keyChoices_;
  size_t lastKeyChoice_ = 0;
  std::vector<std::string> ruleTexts_;
  std::vector<size_t> columnOrder_;
  std::string actionText_;
  std::string statement_;
  std::string where_;
  // The statements of the current row (over this Runner's row fields).
  StatementBuilder statementBuilder_;

  // Reused buffers.
  std::string keyText_;

  // The current row as the conditions read it; the SQLite flag follows the
  // table's session (PrepareTable).
  bool scanSqlite_ = false;
  ConditionEvaluator conditions_;
  // The displays of the run's progress (ReportProgress).
  PageProgress pageProgress_;
  ConsoleProgress consoleProgress_;
  // The current table's rows (FetchRow, ReadRow) into this Runner's row
  // fields, with its key pages.
  TableScan scan_;
};
