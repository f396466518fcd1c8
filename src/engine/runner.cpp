// The Runner's life and run set-up, and the calls into its condition
// evaluator.

#include "engine/runner.h"

#include "common/log.h"
#include "common/settings.h"
#include "engine/exec_page.h"
#include "library/vlibrary.h"
#include "project/rule_collection.h"

Runner::Runner(RunnerHost host)
    : host_(std::move(host)),
      conditions_(
          ConditionHost{host_.lookupSession, host_.ui, host_.patternLimits,
                        [this](const Rule& rule, int32_t number, RuleFailureCause cause,
                               const std::string& reason) {
                          RecordRuleFailure(rule, number, cause, reason);
                        }},
          ConditionRow{&columns, &rowValues, &rowNull, &rowClasses, &rowIntegers, &rowHasIntegers,
                       &scanSqlite_}),
      scan_(ScanRow{&rowValues, &rowNull, &rowClasses, &rowReals, &rowIntegers, &rowHasIntegers,
                    &newValues, &newNull}) {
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
  consoleProgress_ = ConsoleProgress(&host_.tableProgress);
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
  ConditionSettings conditions;
  conditions.nullIsNull = nullIsNull;
  conditions.logLevel = logLevel;
  conditions.dateFormat = dateFormat;
  conditions.library = library_.get();
  conditions_.StartRun(std::move(conditions));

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
  worker_ = true;
  runOne = lead.runOne;
  runKind = lead.runKind;
  reportFormat = lead.reportFormat;
  tables = lead.tables;
  tableWheres = lead.tableWheres;
  scanPageRows = lead.scanPageRows;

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
  ConditionSettings conditions;
  conditions.nullIsNull = nullIsNull;
  conditions.logLevel = logLevel;
  conditions.dateFormat = dateFormat;
  conditions.library = library_.get();
  conditions_.StartRun(std::move(conditions));
  statements.clear();
  progressItem = -1;
  lastTableRead_ = false;
  scanEnded_.assign(tables.size(), 0);
  timer.Start();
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

void Runner::RecordRuleFailure(const Rule& rule, int32_t number, RuleFailureCause cause,
                               const std::string& reason) {
  // A rule decided outside a plan: its number is its place among the rules
  // of the run's kind.
  if (number == 0 && host_.rules) {
    int32_t n = 0;
    for (const Rule& r : host_.rules->Rules()) {
      if (r.isVeldra != runKind) continue;
      ++n;
      if (&r == &rule) {
        number = n;
        break;
      }
    }
  }
  RecordFailure(number, rule, cause, reason);
}
