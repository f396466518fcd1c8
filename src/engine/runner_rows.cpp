// The row source: the table list of a run, the preparation of one table (its
// key, count and scan), the reading of rows and the key values of a row.

#include <cstdio>

#include "common/log.h"
#include "common/sql_lexer.h"
#include "common/ui_services.h"
#include "engine/exec_page.h"
#include "engine/key_names.h"
#include "engine/row_estimate.h"
#include "engine/runner.h"
#include "engine/run_rules.h"
#include "engine/scan_query.h"
#include "engine/value_compare.h"
#include "project/rule.h"
#include "values/date_mask.h"
#include "project/rule_collection.h"

namespace {

// printf-style formatting into a std::string, for the page texts.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

constexpr const char* kFilterRefused =
    "its row filter is not one expression (it holds a statement separator ';' outside literals "
    "and comments): ";

}  // namespace

void Runner::MakeTableList(int32_t kind) {
  runKind = kind;
  const size_t before = outcome.ruleResults.size();
  RunRules(host_.rules, kind, runOne).Scans(tables, tableWheres, &outcome.ruleResults);
  outcome.rules += static_cast<int64_t>(outcome.ruleResults.size() - before);
}

int32_t Runner::PrepareTable(int32_t index) {
  primaryKeys.clear();
  pkColumns.clear();
  ClearKeyChoices();
  allColumnNames.clear();
  plan.clear();
  hasPrimaryKey = 1;
  rowsRead = checks = hits = 0;
  main_ = ScanSession();
  scan_.Begin(main_);
  statementBuilder_.SetTarget(StatementTarget::Of(main_));
  statementBuilder_.SetDateConversion(dateConversion);
  scanSqlite_ = statementBuilder_.Target().sqlite;
  if (index < 0 || static_cast<size_t>(index) >= tables.size() || !main_) {
    hasPrimaryKey = 0;
    return 0;
  }
  CDB& db = *main_;
  const std::string& table = tables[index];
  // Without a connection no table can be read: the run's outcome says so
  // once (StartRun), not once per table.
  if (db.Connected == 0) {
    hasPrimaryKey = 0;
    // Lost during an earlier scan of this run: these rules did not run.
    if (connectionLost_)
      RecordTableFailure(index, RuleFailureCause::kScanBroken,
                         "the connection (" + db.ConInfo(1, 0) + ") was lost before it");
    return 0;
  }

  if (!CDB::isOK(db.GetPrimaryKeys(primaryKeys, table, db.Connection.owner)) ||
      primaryKeys.empty())
    hasPrimaryKey = 0;

  std::string owner, name;
  db.PrepareOwner(owner, name, db.Owner(), table, 1);
  tableFullName = DBobj(&db, owner, name).NameFullQ(0, 0);

  const bool show = !ConsoleMode() && page;
  if (show) progressItem = page->AddLine(Format("Table '%s', prepare...", tableFullName.c_str()));

  // A row filter is one expression: a second statement after it would run
  // as the user's SQL with every scan, in verification runs too.
  if (static_cast<size_t>(index) < tableWheres.size() && !tableWheres[index].empty() &&
      HasStatementSeparator(tableWheres[index], db.Dialect())) {
    RefuseFilter(index);
    if (show)
      page->SetText(progressItem, 1,
                    Format("Table '%s', row filter refused", tableFullName.c_str()));
    return 0;
  }
  // The scan's statements; a worker's range of the table is its predicate
  // besides the filter.
  const ScanQuery query = QueryFor(index);
  const std::string filter = query.Filter();

  // The row count serves the progress display only: a console run that
  // shows none reads the table once. Where the database keeps an estimate
  // of an unfiltered table's size, it stands in for a count that would be a
  // second full scan (ScanQuery::CountRows).
  Pump();
  rowCount = 0;
  int32_t pageRows = -1;  // the rows the page line names, when not rowCount
  if (!rangeFilter_.empty()) {
    rowCount = rangeRows_;  // the range's estimate: a count would read it twice
    // The first range of a table a window run reads in ranges gives the
    // table's line the rows a whole scan of it would name.
    if (show && pageCountsWholeTable_ && !EstimateTableRows(db, tableFullName, pageRows)) {
      pageRows = 0;
      if (CDB::isOK(db.ExecuteOne("select count(*) from " + tableFullName, 0))) {
        if (CDB::isOK(db.Fetch(0))) db.GetDataInt(1, pageRows, 0, 0);
        db.CloseCursor(0);
      }
    }
  } else if (ShowsProgress() && !query.CountRows(rowCount)) {
    ReadFailed(index, filter);
    return 0;
  }

  Pump();
  if (show)
    page->SetText(progressItem, 1,
                  Format("Table '%s', selecting rows...", tableFullName.c_str()));
  ScanQuery::Pages pages;
  const bool paged = query.KeyPages(scanPageRows, pages);
  if (paged) scan_.SetPaging(true, scanPageRows, pages.next);
  if (!CDB::isOK(db.ExecuteOne(paged ? pages.first : query.Select(), 0))) {
    scan_.SetPaging(false);
    ReadFailed(index, filter);
    return 0;
  }

  columnCount = 0;
  db.NumResultColumns(columnCount, 0);
  if (columnCount < 0) columnCount = 0;
  Pump();
  columns.clear();
  for (int32_t c = 0; c < columnCount; ++c) {
    FLD_DESC desc;
    db.DescribeColumn(c, desc, 0);
    columns.push_back(desc);
    if (!hasPrimaryKey) allColumnNames.push_back(desc.Name());
    for (const PK_DESC& pk : primaryKeys)
      if (pk.Name() == desc.Name()) {
        pkColumns.push_back(static_cast<uint16_t>(c));
        break;
      }
  }
  if (scan_.Paged()) {
    int32_t key = -1;
    for (int32_t c = 0; c < columnCount; ++c)
      if (columns[c].Name() == primaryKeys[0].Name()) key = c;
    // (The key is always among the columns a scan reads.)
    scan_.SetPageKeyColumn(key);
  }
  rowValues.assign(columnCount, std::string_view());
  rowNull.assign(columnCount, 0);
  newValues.assign(columnCount, std::string());
  newNull.assign(columnCount, 0);

  // Which rules of the run apply to this table, and on which column: decided
  // once here instead of for every row.
  if (host_.rules) {
    std::vector<std::string> names;
    names.reserve(columns.size());
    for (const FLD_DESC& desc : columns) names.push_back(desc.Name());
    for (const RunRules::Placed& placed : Rules().Place(table, tableWheres[index], names)) {
      PlannedRule entry;
      entry.ruleIndex = placed.ruleIndex;
      entry.number = placed.number;
      entry.rule = placed.rule;
      entry.column = placed.column;
      for (size_t k = 0; k < outcome.ruleResults.size(); ++k)
        if (outcome.ruleResults[k].number == placed.number + 1) {
          entry.result = k;
          break;
        }
      if (entry.column < 0)
        RecordFailure(placed.number + 1, *placed.rule, RuleFailureCause::kColumnNotFound, "");
      plan.push_back(std::move(entry));
    }
  }
  CheckDateOperands();

  if (show)
    page->SetText(progressItem, 1,
                  Format("Table '%s', %d rows", tableFullName.c_str(),
                         pageRows >= 0 ? pageRows : rowCount));
  Pump();
  return 1;
}

ScanQuery Runner::QueryFor(int32_t index) const {
  ScanSubject subject;
  subject.table = tableFullName;
  subject.hasKey = hasPrimaryKey != 0;
  for (const PK_DESC& pk : primaryKeys) subject.key.push_back(pk.Name());
  subject.kind = runKind;
  if (static_cast<size_t>(index) < tableWheres.size()) subject.where = tableWheres[index];
  subject.range = rangeFilter_;
  // Without the rules nothing narrower can be known.
  subject.readEveryColumn = host_.readEveryColumn || !host_.rules;
  subject.rules = Rules().ScanRules(tables[index], subject.where);
  return ScanQuery(*main_, std::move(subject));
}

void Runner::NoteBrokenScan(int32_t index) {
  if (!scan_.Broken() || !main_) return;
  scan_.ClearBroken();
  CDB& db = *main_;
  std::string reason;
  if (db.Connected == 0) {
    connectionLost_ = true;
    reason = "the connection (" + db.ConInfo(1, 0) + ") was lost";
  } else {
    reason = "reading failed";
  }
  reason += rowsRead > 0 ? " after row " + std::to_string(rowsRead) : std::string(" before the first row");
  if (!scan_.Error().empty()) reason += ": " + scan_.Error();
  RecordTableFailure(index, RuleFailureCause::kScanBroken, reason);
  std::string text = "The scan of table " + tableFullName + " ended early: " + reason;
  theLog.Bug(text.c_str(), "Runner::FetchRow", nullptr, 0);
}

void Runner::ReadFailed(int32_t index, const std::string& filter) {
  CDB& db = *main_;
  const std::string error = db.LastError;
  db.CloseCursor(0);
  // The table read with no rows tells whose fault it is. With a row filter:
  // a table that reads without the filter has a filter that fails. Without
  // one: a table that is there but whose rows cannot be read (a value the
  // session cannot convert, a view that fails on some row) is not "not
  // found".
  const bool tableReads =
      CDB::isOK(db.ExecuteOne("select * from " + tableFullName + " where 1=0", 0));
  db.CloseCursor(0);
  RuleFailureCause cause = RuleFailureCause::kTableNotFound;
  if (tableReads)
    cause = filter.empty() ? RuleFailureCause::kTableUnreadable : RuleFailureCause::kRowFilter;
  RecordTableFailure(index, cause, error);
}

void Runner::RecordTableFailure(int32_t index, RuleFailureCause cause, const std::string& reason) {
  Rules().ForEachScanRule(tables[index], tableWheres[index], [&](const Rule& r, int32_t number) {
    RecordFailure(number, r, cause, reason);
  });
}

void Runner::CheckDateOperands() {
  for (PlannedRule& entry : plan) {
    if (entry.column < 0) continue;
    const Rule& r = *entry.rule;
    const int32_t type = columns[static_cast<size_t>(entry.column)].sqlType;
    if (TypeClassOf(type) != TypeClass::kDate) continue;
    const std::string* operands[2] = {nullptr, nullptr};
    if (r.colCheck == kCheckCompareValue) {
      operands[0] = &r.value;
    } else if (r.colCheck == kCheckInRange) {
      operands[0] = &r.from;
      operands[1] = &r.to;
    }
    for (const std::string* operand : operands) {
      // Column references and formulas give their values row by row.
      if (!operand || operand->compare(0, 2, "@'") == 0 || operand->compare(0, 2, "$$") == 0)
        continue;
      if (IsDateInFormat(*operand, dateFormat)) continue;
      RecordFailure(entry.number + 1, r, RuleFailureCause::kDateValue,
                    "'" + *operand + "' (the date format is '" + dateFormat + "')");
      entry.column = -1;
      break;
    }
  }
}

void Runner::RefuseFilter(int32_t index) {
  const std::string& table = tables[index];
  const std::string& where = tableWheres[index];
  Rules().ForEachScanRule(table, where, [&](const Rule& r, int32_t number) {
    const std::string text = Format("Rule %d (table %s, column %s) does not run: ", number,
                                    table.c_str(), r.column.c_str()) +
                             kFilterRefused + where;
    theLog.Bug(text.c_str(), "Runner::PrepareTable", nullptr, 0);
  });
  RecordTableFailure(index, RuleFailureCause::kFilterRefused, "");
  // A console run tells its outcome itself (once, on standard error).
  if (host_.ui && !ConsoleMode())
    host_.ui->Message("The rules on table " + table + " do not run: " + kFilterRefused + where,
                      "Row filter refused", MsgIcon::kError, MsgButtons::kOk);
}


void Runner::ClearKeyChoices() {
  primaryChoiceReady_ = false;
  keyChoices_.clear();
  lastKeyChoice_ = 0;
}

const Runner::KeyChoice& Runner::KeyChoiceFor(const Rule& rule) {
  if (!primaryChoiceReady_) {
    // Named in the order of the values (result order), so that a header and
    // its values line up also when the key's own order differs.
    primaryChoiceReady_ = true;
    primaryChoice_.columns = pkColumns;
    primaryChoice_.names.clear();
    for (uint16_t c : pkColumns) {
      if (c >= columns.size()) continue;
      if (!primaryChoice_.names.empty()) primaryChoice_.names += ',';
      primaryChoice_.names += columns[c].Name();
    }
  }
  if (rule.Key.empty()) return primaryChoice_;
  // Report records of one rule come in runs: the last list asked for is
  // the likely one.
  if (lastKeyChoice_ < keyChoices_.size() && keyChoices_[lastKeyChoice_].key == rule.Key)
    return keyChoices_[lastKeyChoice_];
  for (size_t i = 0; i < keyChoices_.size(); ++i)
    if (keyChoices_[i].key == rule.Key) {
      lastKeyChoice_ = i;
      return keyChoices_[i];
    }
  KeyChoice& k = keyChoices_.emplace_back();
  lastKeyChoice_ = keyChoices_.size() - 1;
  k.key = rule.Key;
  for (int32_t c = 0; c < columnCount && static_cast<size_t>(c) < columns.size(); ++c) {
    for (const std::string& entry : rule.Key)
      if (StripKeyName(entry) == columns[c].Name()) {
        k.columns.push_back(static_cast<uint16_t>(c));
        if (!k.names.empty()) k.names += ',';
        k.names += columns[c].Name();
        break;
      }
  }
  if (k.columns.empty()) {
    // A list that names nothing of this table would identify no row.
    k.fallback = true;
    k.columns = primaryChoice_.columns;
    k.names = primaryChoice_.names;
  }
  return k;
}

void Runner::LogKeyFallbacks() {
  for (const PlannedRule& entry : plan) {
    const Rule& r = *entry.rule;
    if (r.Key.empty() || !KeyChoiceFor(r).fallback) continue;
    const std::string text =
        Format("Rule %d (table %s, column %s): its key list names no column of the table; ",
               entry.number + 1, r.table.c_str(), r.column.c_str()) +
        (pkColumns.empty() ? "the table has no primary key either"
                           : "its report records show the primary key");
    theLog.Bug(text.c_str(), "Runner::PrepareTable", nullptr, 0);
  }
}

const std::vector<uint16_t>& Runner::RuleKeyColumns(const Rule& rule) {
  return KeyChoiceFor(rule).columns;
}

const std::string& Runner::KeyColumnNames(const Rule& rule) { return KeyChoiceFor(rule).names; }

const std::string& Runner::MakeKeyValues(const Rule& rule) {
  JoinKeyValues(rowValues, KeyChoiceFor(rule).columns, keyText_);
  return keyText_;
}
