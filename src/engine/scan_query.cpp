#include "engine/scan_query.h"

#include <utility>

#include "common/db.h"
#include "engine/row_estimate.h"
#include "engine/scan_plan.h"
#include "engine/value_compare.h"
#include "project/rule.h"

ScanQuery::ScanQuery(CDB& db, ScanSubject subject) : db_(db), subject_(std::move(subject)) {}

std::string ScanQuery::Filter() const {
  // A line feed after the filter ends a line comment at its end: psqlODBC
  // adds text of its own after a query it runs through a cursor, and a
  // comment would swallow it.
  const std::string& where = subject_.where;
  const std::string& range = subject_.range;
  if (range.empty()) return where.empty() ? std::string() : " where " + where + "\n";
  return where.empty() ? " where " + range + "\n" : " where (" + where + "\n) and " + range + "\n";
}

bool ScanQuery::CountRows(int32_t& rows) const {
  // ExecuteOne: should the lexer and the database ever disagree, a filter
  // of two statements still fails instead of running the second.
  const std::string filter = Filter();
  if (filter.empty() && EstimateTableRows(db_, subject_.table, rows)) return true;
  if (!CDB::isOK(db_.ExecuteOne("select count(*) from " + subject_.table + filter, 0))) return false;
  if (CDB::isOK(db_.Fetch(0))) db_.GetDataInt(1, rows, 0, 0);
  db_.CloseCursor(0);
  return true;
}

std::string ScanQuery::Select() const {
  const std::string filter = Filter();
  const std::string& table = subject_.table;
  const std::string every = "select * from " + table + filter;
  const std::string list = Columns();
  if (list == "*") return every;
  // The narrower select must read the rows in the same order, or the row
  // numbers would change: the database's plans for both must agree. SQLite
  // may read a few columns through a covering index where "select *" scans
  // the table; the table's own scan order is then asked for.
  std::string planEvery, plan;
  if (!ScanPlanText(db_, every, planEvery)) return every;
  const std::string narrow = "select " + list + " from " + table;
  if (ScanPlanText(db_, narrow + filter, plan) && plan == planEvery) return narrow + filter;
  if (db_.Dialect().kind == SqlDialect::kSqlite &&
      ScanPlanText(db_, narrow + " not indexed" + filter, plan) && plan == planEvery)
    return narrow + " not indexed" + filter;
  return every;
}

std::string ScanQuery::Columns() const {
  static const std::string kEvery = "*";
  if (subject_.readEveryColumn) return kEvery;
  if (subject_.kind == 1 && !subject_.hasKey) return kEvery;
  if (db_.QuoteChar().empty()) return kEvery;  // a name could not be written safely
  // The table's columns, as its scan would describe them. A table that
  // cannot be read this way gets "*", and its scan then fails as it always
  // has, with the same message.
  std::vector<std::string> names;
  if (CDB::isOK(db_.ExecuteOne("select * from " + subject_.table + " where 1=0", 0))) {
    int32_t count = 0;
    db_.NumResultColumns(count, 0);
    for (int32_t c = 0; c < count; ++c) {
      FLD_DESC desc;
      if (!CDB::isOK(db_.DescribeColumn(c, desc, 0))) {
        names.clear();
        break;
      }
      names.push_back(desc.Name());
    }
  }
  db_.CloseCursor(0);
  if (names.empty()) return kEvery;
  for (size_t c = 0; c < names.size(); ++c) {
    if (names[c].empty()) return kEvery;
    for (size_t d = 0; d < c; ++d)
      if (names[d] == names[c]) return kEvery;
  }

  // Every text of the scan's rules that may name a column.
  std::vector<const std::string*> texts;
  for (const Rule* r : subject_.rules) {
    for (const std::string* text : {&r->column, &r->value, &r->from, &r->to, &r->ActParams})
      texts.push_back(text);
    for (const std::string& key : r->Key) texts.push_back(&key);
  }
  std::vector<bool> needed(names.size(), false);
  size_t count = 0;
  for (size_t c = 0; c < names.size(); ++c) {
    bool use = false;
    for (const std::string& key : subject_.key)
      if (key == names[c]) use = true;
    for (size_t t = 0; !use && t < texts.size(); ++t)
      use = texts[t]->find(names[c]) != std::string::npos;
    needed[c] = use;
    count += use ? 1 : 0;
  }
  if (count == names.size()) return kEvery;
  // No rule can read a column (every rule names a column this table lacks):
  // the first column still gives the scan its rows.
  if (count == 0) needed[0] = true;
  std::string list;
  for (size_t c = 0; c < names.size(); ++c) {
    if (!needed[c]) continue;
    if (!list.empty()) list += ", ";
    list += db_.QuotedStr(names[c], 0);
  }
  return list;
}

bool ScanQuery::KeyPages(int32_t pageRows, Pages& out) const {
  if (!db_.BuffersWholeResults() || subject_.key.size() != 1 || pageRows < 1 ||
      db_.QuoteChar().empty())
    return false;
  // The key's type: its text must order and compare on the server as the
  // values do (no binary data, whose text is hex; no approximate numbers,
  // whose text may round).
  const std::string& table = subject_.table;
  const std::string key = db_.QuotedStr(subject_.key[0], 0);
  FLD_DESC desc;
  const bool described =
      CDB::isOK(db_.ExecuteOne("select " + key + " from " + table + " where 1=0", 0)) &&
      CDB::isOK(db_.DescribeColumn(0, desc, 0));
  db_.CloseCursor(0);
  if (!described) return false;
  const TypeClass cls = TypeClassOf(desc.sqlType);
  const bool exact_number = desc.sqlType == 2 || desc.sqlType == 3;
  if (cls != TypeClass::kText && cls != TypeClass::kInteger && cls != TypeClass::kDate &&
      !exact_number)
    return false;

  const std::string list = Columns();
  // The filter stays one expression of its own; a line feed ends a line
  // comment at its end.
  const std::string& where = subject_.where;
  const std::string& range = subject_.range;
  std::string filter = where.empty() ? std::string() : "(" + where + "\n)";
  if (!range.empty()) filter = filter.empty() ? range : filter + " and " + range;
  const std::string base = "select " + list + " from " + table;
  const std::string order = " order by " + key + " limit " + std::to_string(pageRows);
  out.next = base + " where " + (filter.empty() ? "" : filter + " and ") + key + " > ?" + order;
  out.first = base + (filter.empty() ? "" : " where " + filter) + order;
  return true;
}
