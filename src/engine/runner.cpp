// The Runner's life and run set-up, and the few calls into the pattern engine
// and the formula evaluator.

#include "engine/runner.h"

#include "common/log.h"
#include "common/settings.h"
#include "common/sql_types.h"
#include "engine/exec_page.h"
#include "library/vlibrary.h"
#include "project/rule_collection.h"
#include "regex/known_data_matcher.h"
#include "regex/regexp.h"
#include "values/expression.h"

// The current row as the formula evaluator reads it: the texts as held in
// `rowValues` (a NULL column reads as the text the session left for it, or
// "NULL" once NullIsNull has put that there).
class Runner::EvaluatorRow final : public ExpressionRow {
 public:
  explicit EvaluatorRow(const Runner& r) : r_(r) {}
  size_t ColumnCount() const override {
    return r_.columns.size() < r_.rowValues.size() ? r_.columns.size() : r_.rowValues.size();
  }
  std::string_view ColumnName(size_t c) const override { return r_.columns[c].Name(); }
  int32_t ColumnType(size_t c) const override { return r_.columns[c].sqlType; }
  std::string_view ValueText(size_t c) const override { return r_.rowValues[c]; }
  bool IsNull(size_t) const override { return false; }

 private:
  const Runner& r_;
};

Runner::Runner(RunnerHost host)
    : host_(std::move(host)),
      patterns_(host_.patternLimits),
      knownDataFast_(KnownDataMatcherApplies(host_.patternLimits)),
      evaluatorRow_(std::make_unique<EvaluatorRow>(*this)) {
  StatementRow row;
  row.columns = &columns;
  row.values = &rowValues;
  row.nulls = &rowNull;
  row.classes = &rowClasses;
  row.reals = &rowReals;
  row.newValues = &newValues;
  row.newNulls = &newNull;
  row.hasPrimaryKey = &hasPrimaryKey;
  row.keyColumns = &pkColumns;
  statementBuilder_.SetRow(row);
}

void Runner::MakeUpdate(const std::string& table, int32_t c) {
  if (!statementBuilder_.AppendUpdate(statements, table, c))
    theLog.Bug("Wrong input structures", "Runner::MakeUpdate", nullptr, 0);
}

bool Runner::ConsoleMode() const {
  return host_.consoleMode && *host_.consoleMode != 0;
}

CDB* Runner::ScanSession() const {
  return host_.mainSession ? host_.mainSession() : nullptr;
}

CDB* Runner::LookupDb() const {
  return host_.lookupSession ? host_.lookupSession() : nullptr;
}

Runner::~Runner() {
  ReleaseLookupSessions();
  if (library_) library_->Close();
}

void Runner::StartRun(ExecutionPage* run_page, int32_t kind) {
  if (!libraryOpened_) {
    // Once in the program's life, whatever the outcome: a library that cannot
    // be opened is reported once and later runs go on without it.
    libraryOpened_ = true;
    library_ = std::make_unique<VLibrary>();
    library_->Open(host_.libraryPath, &theLog, host_.ui);
  }
  if (host_.settings) {
    dateConversion = host_.settings->getStr("DateConversion");
    logLevel = host_.settings->getInt("LogLevel");
    nullIsNull = host_.settings->getInt("NullIsNull");
  } else {
    dateConversion.clear();
    logLevel = 0;
    nullIsNull = 0;
  }
  page = run_page;

  // The lookup memories serve one run only: a run after a cleaning run must
  // not see query results from before the change.
  lastLookupValid = false;
  lastLookupQuery.clear();
  lastLookupConn.clear();
  lastLookupResult.clear();
  lastSetValid = false;
  lastSetQuery.clear();
  lastSetConn.clear();
  lastSetValues.Clear();
  for (int i = 0; i < kLibraryLists; ++i) {
    libraryLists_[i].Clear();
    libraryLoaded_[i] = false;
  }
  unresolvedShown_.clear();
  ReleaseLookupSessions();
  failedConnections_.clear();
  fallbackMemo_ = PlannedRule::Memo();

  outcome = RunOutcome();
  connectionLost_ = false;
  outcome.kind = kind;
  MakeTableList(kind);
  if (!ConsoleMode() && page) page->Clear();

  // A run without a connection reads no table: that is its one failure, not
  // one per table.
  CDB* scan = ScanSession();
  if (!scan)
    outcome.connectionError = "no database session";
  else if (scan->Connected == 0)
    outcome.connectionError =
        scan->LastError.empty() ? std::string("no connection was opened") : scan->LastError;

  dateFormat.clear();
  if (scan && scan->Connected != 0) scan->GetDateFormatA(dateFormat);
  Evaluator().Attach(dateFormat, evaluatorRow_.get());

  // The run's report, statements and stopwatch.
  report.Reset(reportFormat);
  // The report names the connection this run reads, not the program's.
  report.SetConnection(scan ? scan->Connection.ConInfo() : std::string());
  statements.clear();
  progressItem = -1;
  timer.Start();
}

void Runner::BeginWorkerRun(const Runner& lead) {
  if (!libraryOpened_) {
    // The lead has told whether the library opens; a worker's own copy
    // says nothing more (its later failures are logged as the lead's are).
    libraryOpened_ = true;
    library_ = std::make_unique<VLibrary>();
    LogBuffer quiet;
    LogDivert divert(&quiet);
    library_->Open(host_.libraryPath, &theLog, nullptr);
  }
  dateConversion = lead.dateConversion;
  logLevel = lead.logLevel;
  nullIsNull = lead.nullIsNull;
  page = nullptr;
  runOne = lead.runOne;
  runKind = lead.runKind;
  reportFormat = lead.reportFormat;
  tables = lead.tables;
  tableWheres = lead.tableWheres;
  scanPageRows = lead.scanPageRows;

  lastLookupValid = false;
  lastLookupQuery.clear();
  lastLookupConn.clear();
  lastLookupResult.clear();
  lastSetValid = false;
  lastSetQuery.clear();
  lastSetConn.clear();
  lastSetValues.Clear();
  for (int i = 0; i < kLibraryLists; ++i) {
    libraryLists_[i].Clear();
    libraryLoaded_[i] = false;
  }
  unresolvedShown_.clear();
  ReleaseLookupSessions();
  failedConnections_.clear();
  fallbackMemo_ = PlannedRule::Memo();

  // The rules' entries without their counts: the lead adds each scan's.
  outcome = RunOutcome();
  outcome.kind = lead.outcome.kind;
  outcome.rules = lead.outcome.rules;
  outcome.ruleResults = lead.outcome.ruleResults;
  for (RuleResult& r : outcome.ruleResults) {
    r.rowsChecked = 0;
    r.wrongRows = 0;
    r.firstWrongValues.clear();
  }
  connectionLost_ = false;
  dateFormat = lead.dateFormat;
  Evaluator().Attach(dateFormat, evaluatorRow_.get());
  statements.clear();
  progressItem = -1;
  lastTableRead_ = false;
  scanEnded_.assign(tables.size(), 0);
  timer.Start();
}

void Runner::ReleaseLookupSessions() {
  for (PrivateSession& s : privateSessions_) {
    s.readOnly.reset();
    if (s.db) s.db->Disconnect();
  }
  privateSessions_.clear();
}

Expression& Runner::Evaluator() {
  if (!evaluator_) {
    evaluator_ = std::make_unique<Expression>();
    evaluator_->Attach(dateFormat, evaluatorRow_.get());
  }
  return *evaluator_;
}

bool Runner::Matches(std::string_view subject, std::string_view pattern, std::string* templ) {
  // The cache keeps every distinct pattern compiled, so a pattern is
  // compiled once, not for every row.
  SearchStatus status = SearchStatus::kNoMatch;
  // A match found decides, also when the template loop after it stopped at
  // a limit: nothing reads the template's substitutions.
  if (patterns_.Matches(subject, pattern, templ, &status) != 0) return true;
  NoteSearchLimit(status);
  return false;
}

bool Runner::Matches(std::string_view subject, CompiledPattern& pattern, std::string* templ) {
  SearchStatus status = SearchStatus::kNoMatch;
  if (patterns_.Matches(subject, pattern, templ, &status) != 0) return true;
  NoteSearchLimit(status);
  return false;
}

void Runner::NoteSearchLimit(SearchStatus status) {
  if (IsLimit(status)) {
    // "No match" would be a guess: the search gave up before it knew.
    undecided_ = true;
    undecidedLimit_ = status;
  }
}

CompiledPattern* Runner::RulePattern() {
  if (!current_ || !evaluating_ || current_->rule != evaluating_) return nullptr;
  return &current_->memo.pattern;
}

PreparedOperand* Runner::RuleOperand(int slot) {
  if (!current_ || !evaluating_ || current_->rule != evaluating_ || slot < 0 || slot > 1) return nullptr;
  return &current_->memo.operands[slot];
}

bool Runner::MatchesRulePattern(std::string_view subject, std::string_view pattern, std::string* templ) {
  CompiledPattern* own = RulePattern();
  if (own == nullptr) return Matches(subject, pattern, templ);
  if (!own->Ready()) {
    try {
      own->Compile(pattern, host_.patternLimits);
    } catch (...) {
      return Matches(subject, pattern, templ);  // no memory for a copy of its own
    }
  }
  return Matches(subject, *own, templ);
}

const std::string& Runner::UndecidedText() {
  undecidedText_ = "Undecided (pattern search stopped: ";
  undecidedText_ += SearchStatusName(undecidedLimit_);
  undecidedText_ += ')';
  return undecidedText_;
}

void Runner::RecordFailure(int32_t number, const Rule& rule, RuleFailureCause cause,
                           std::string reason) {
  if (outcome.FailureOf(number) != nullptr) return;
  RuleFailure& f = outcome.failures.emplace_back();
  f.number = number;
  f.table = rule.table;
  f.column = rule.column;
  f.cause = cause;
  f.reason = std::move(reason);
}

void Runner::RecordCurrentFailure(RuleFailureCause cause, const std::string& reason) {
  if (!evaluating_) return;
  PlannedRule::Memo& memo = MemoFor(*evaluating_);
  if (&memo != &fallbackMemo_) {
    if (memo.failureRecorded) return;
    memo.failureRecorded = true;
  }
  // The rule's number: the planned entry's, or found by its place among the
  // rules of the run's kind.
  int32_t number = 0;
  if (current_ && current_->rule == evaluating_) {
    number = current_->number + 1;
  } else if (host_.rules) {
    int32_t n = 0;
    for (const Rule& r : host_.rules->Rules()) {
      if (r.isVeldra != runKind) continue;
      ++n;
      if (&r == evaluating_) {
        number = n;
        break;
      }
    }
  }
  RecordFailure(number, *evaluating_, cause, reason);
}

bool Runner::CurrentFailureRecorded() {
  if (!evaluating_) return true;
  const PlannedRule::Memo& memo = MemoFor(*evaluating_);
  return &memo != &fallbackMemo_ && memo.failureRecorded;
}

Runner::PlannedRule::Memo& Runner::MemoFor(const Rule& rule) {
  if (current_ && current_->rule == &rule) return current_->memo;
  return fallbackMemo_;
}

int32_t Runner::ValueTypeCode(int32_t c) const {
  // Only a column reported as binary can be one without a declared type.
  if (columns[c].sqlType != sqltype::kLongVarBinary || !UntypedSqliteColumn(c) ||
      static_cast<size_t>(c) >= rowClasses.size())
    return columns[c].sqlType;
  switch (rowClasses[c]) {
    case DbValueClass::kInteger:
      return sqltype::kBigInt;
    case DbValueClass::kReal:
      return sqltype::kDouble;
    case DbValueClass::kBlob:
      return sqltype::kLongVarBinary;
    case DbValueClass::kNull:  // "NULL" under NullIsNull compares as text
    case DbValueClass::kText:
      break;
  }
  return sqltype::kVarchar;
}

int32_t Runner::CheckPlanned(PlannedRule& entry) {
  if (entry.column < 0 || static_cast<size_t>(entry.column) >= rowValues.size()) return 0;
  current_ = &entry;
  ++entry.checks;
  const int32_t c = entry.column;
  if (rowHasIntegers && static_cast<size_t>(c) < rowIntegers.size() &&
      rowClasses[c] == DbValueClass::kInteger) {
    cellText_ = rowValues[c];
    cellInteger_ = &rowIntegers[c];
  }
  const int32_t result =
      CheckCondition(rowValues[c], rowNull[c], *entry.rule, ValueTypeCode(c));
  cellInteger_ = nullptr;
  current_ = nullptr;
  if (result == kUndecided && entry.undecidedRows++ == 0) entry.firstLimit = undecidedLimit_;
  return result;
}
