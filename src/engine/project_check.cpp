/*
 * Checks the enabled rules of a project against the live database and collects the faults as
 * numbered RuleProblem records. CheckProjectRules builds a Checker, whose Run passes the rules one
 * by one to CheckRule; that resolves table and column first, then branches by check type to the
 * operand, pattern, query or library checks. User SQL is searched for statement separators,
 * wrapped so that it returns no row, and run through Probe. Table descriptions are cached for one
 * run. Problem takes the rule's identity from member state, which Run must set before any check.
 */
#include "engine/project_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "common/db_object.h"
#include "common/log.h"
#include "common/sql_lexer.h"
#include "common/sql_types.h"
#include "engine/like_pattern.h"
#include "engine/lookup_query.h"
#include "engine/value_compare.h"
#include "library/vlibrary.h"
#include "project/enums.h"
#include "project/project_keys.h"
#include "project/rule.h"
#include "project/rule_collection.h"
#include "regex/known_data.h"
#include "values/date_mask.h"
#include "values/expression.h"

namespace {

// A line feed before a closing parenthesis ends a line comment at the end
// of the user's SQL, which would otherwise swallow it.
std::string WrapFilter(const std::string& table, const std::string& where) {
  // The parentheses put `and 1=0` over the whole filter: without them `A=1 or B=2` would still
  // return the rows with A=1.
  return "select * from " + table + " where (" + where + "\n) and 1=0";
}

std::string WrapQuery(const std::string& query) {
  return "select * from (" + query + "\n) sub where 1=0";
}

// Every reference of a lookup query reads as NULL.
class NullColumns final : public LookupQuery::Columns {
 public:
  bool Find(std::string_view, std::string_view& text, bool& is_null) override {
    text = std::string_view();
    is_null = true;
    return true;
  }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Optional leading blanks and a sign, then digits and nothing else.
bool IsWholeNumber(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t digits = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  // At least one digit is required: `-12` passes, while `+`, an empty text and `12 ` with its
  // trailing blank fail.
  return i > digits && i == t.size();
}

// A decimal number as strtod reads one, with nothing after it.
bool IsNumber(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // Counts the digits on both sides of the point, so `5.` and `.5` pass while a lone `.` fails.
  size_t digits = 0;
  while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t exp = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    if (i == exp) return false;
  }
  return i == t.size();
}

int ReadDigits(std::string_view t, size_t at, size_t n) {
  int v = 0;
  for (size_t i = 0; i < n; ++i) v = v * 10 + (t[at + i] - '0');
  return v;
}

// What one table looks like to the check, read once.
struct TableInfo {
  bool readable = false;
  std::string error;
  std::string fullName;
  std::vector<FLD_DESC> columns;
};

// Runs one probe that reads no row on `db`; on an ODBC session inside a
// transaction that is rolled back, so that even a function with side
// effects in the user's SQL leaves nothing behind. SQLite's SQL cannot
// change data from inside a query, and its BEGIN would take the write lock
// (and fail on a read-only connection) for nothing. Returns "" when it ran,
// else the session's error.
std::string Probe(CDB& db, const std::string& sql,
                  const std::vector<std::optional<std::string>>* params = nullptr) {
  // True only when this call opened a transaction, so Rollback below never runs without one; the
  // statement is executed either way.
  const bool transaction = db.DsType() != DS_SQLITE && CDB::isOK(db.BeginTransaction());
  const DbStatus status = params && !params->empty() ? db.ExecuteParams(sql, *params, 0)
                                                     : db.ExecuteOne(sql, 0);
  std::string error = CDB::isOK(status) ? std::string() : db.LastError;
  // An empty return means success to the callers, so a failure without a message needs a text of
  // its own.
  if (!CDB::isOK(status) && error.empty()) error = "the statement failed";
  db.CloseCursor(0);
  if (transaction) db.Rollback();
  return error;
}

// Holds the state of one run: the current rule's identity, the tables read so far and reused
// buffers. It keeps references to the sources and their database, so both must outlive it.
class Checker {
 public:
  explicit Checker(const ProjectCheckSources& s) : s_(s), db_(*s.db) {
    db_.GetDateFormatA(dateFormat_);
  }

  std::vector<RuleProblem> Run() {
    if (!s_.rules) return problems_;
    int32_t numbers[2] = {0, 0};
    for (const Rule& r : s_.rules->Rules()) {
      const int32_t kind = r.isVeldra == 1 ? 1 : 0;
      // Counted before any rule is skipped, and separately for each kind, so numbers match
      // positions in the full list: with the first of three check rules disabled, the other two
      // report as 2 and 3.
      const int32_t number = ++numbers[kind];
      if (r.enabled == 0 || r.isVeldra < 0 || r.isVeldra > 1) continue;
      rule_ = &r;
      kind_ = kind;
      number_ = number;
      CheckRule(r);
    }
    return problems_;
  }

 private:
  void Problem(std::string text) {
    RuleProblem p;
    p.kind = kind_;
    p.number = number_;
    p.table = rule_->table;
    p.column = rule_->column;
    p.text = std::move(text);
    problems_.push_back(std::move(p));
  }

  const TableInfo& Table(const std::string& table) {
    // A failed read is cached as well, so further rules on an unreadable table report the stored
    // error without another query.
    auto found = tables_.find(table);
    if (found != tables_.end()) return found->second;
    // References to elements of a std::map survive later inserts, so the one returned stays valid
    // while other tables are added.
    TableInfo& info = tables_[table];
    std::string owner, name;
    db_.PrepareOwner(owner, name, db_.Owner(), table, 1);
    info.fullName = DBobj(&db_, owner, name).NameFullQ(0, 0);
    // The columns are read from the open result, so this probe keeps it
    // open; a table name holds no user SQL beyond the quoted name.
    if (!CDB::isOK(db_.ExecuteOne("select * from " + info.fullName + " where 1=0", 0))) {
      info.error = db_.LastError;
      db_.CloseCursor(0);
      return info;
    }
    int32_t count = 0;
    db_.NumResultColumns(count, 0);
    for (int32_t c = 0; c < count; ++c) {
      FLD_DESC desc;
      db_.DescribeColumn(c, desc, 0);
      info.columns.push_back(desc);
    }
    db_.CloseCursor(0);
    info.readable = true;
    return info;
  }

  const FLD_DESC* Column(const TableInfo& t, std::string_view name) const {
    for (const FLD_DESC& c : t.columns)
      if (c.Name() == name) return &c;
    return nullptr;
  }

  std::string Nearest(const TableInfo& t, const std::string& name) const {
    std::vector<std::string> names;
    for (const FLD_DESC& c : t.columns) names.push_back(c.Name());
    return NearestName(name, names);
  }

  // Goes on after a problem, so that one run can report several faults of a rule. `table` and
  // `column` stay null when they could not be resolved, and the later checks then skip what
  // depends on them.
  void CheckRule(const Rule& r) {
    if (r.colCheck < 0 || r.colCheck >= kCheckTypeCount)
      Problem("check type " + std::to_string(r.colCheck) + " does not exist (0 to " +
              std::to_string(kCheckTypeCount - 1) + ")");
    if ((r.colCheck == kCheckCompareValue || r.colCheck == kCheckCompareQuery) &&
        (r.opCode < 0 || r.opCode >= kCompareOpCount))
      Problem("comparison " + std::to_string(r.opCode) + " does not exist (0 to " +
              std::to_string(kCompareOpCount - 1) + ")");
    if (r.isVeldra == 1 && (r.Action < 0 || r.Action >= kActionTypeCount))
      Problem("action " + std::to_string(r.Action) + " does not exist (0 to " +
              std::to_string(kActionTypeCount - 1) + ")");

    const FLD_DESC* column = nullptr;
    const TableInfo* table = nullptr;
    if (r.table.empty()) {
      Problem("no table is named");
    } else {
      table = &Table(r.table);
      if (!table->readable) {
        Problem("table '" + r.table + "' cannot be read: " + table->error);
        // Reset so that the later checks do not look names up in an empty column list and report
        // them all as missing.
        table = nullptr;
      } else if (r.column.empty()) {
        Problem("no column is named");
      } else if (!(column = Column(*table, r.column))) {
        std::string text = "column '" + r.column + "' not found in table '" + r.table + "'";
        const std::string near = Nearest(*table, r.column);
        if (!near.empty()) text += " (did you mean '" + near + "'?)";
        Problem(text);
      }
    }
    if (table && !r.where.empty()) CheckFilter(*table, r.where);

    switch (r.colCheck) {
      case kCheckCompareValue:
        // With `like` the operand is a pattern and need not read as the column's class; a column
        // reference or formula in it is still checked.
        CheckOperand("value", r.value, table, column, r.opCode != kOpLike);
        if (r.opCode == kOpLike) CheckLike(r.value);
        break;
      case kCheckMatchRegex:
        CheckPattern(r.value, "pattern");
        break;
      case kCheckCompareQuery:
        CheckQuery(r, table, true);
        break;
      case kCheckInRange:
        CheckOperand("lower bound", r.from, table, column, true);
        CheckOperand("upper bound", r.to, table, column, true);
        break;
      case kCheckInQueryResult:
        CheckQuery(r, table, false);
        break;
      case kCheckKnownData:
        if (!KnownDataPattern(r.KnownData))
          Problem("well-known data code " + std::to_string(r.KnownData) + " does not exist (0 to " +
                  std::to_string(kKnownDataKinds - 1) + ")");
        break;
      case kCheckInLibrary:
        CheckLibrary(r.KnownData);
        break;
      default:
        break;
    }
  }

  void CheckFilter(const TableInfo& t, const std::string& where) {
    // Must come before the probe: a `;` in the filter could end the wrapped select and begin a
    // second statement.
    if (HasStatementSeparator(where, db_.Dialect())) {
      Problem("the row filter is refused: it holds a statement separator ';' outside literals "
              "and comments: " + where);
      return;
    }
    const std::string error = Probe(db_, WrapFilter(t.fullName, where));
    if (!error.empty()) Problem("the row filter failed: " + error);
  }

  // An operand of "Compare with value" or a range bound. `by_class`: a
  // literal must read as the column's class.
  void CheckOperand(const char* what, const std::string& operand, const TableInfo* t,
                    const FLD_DESC* column, bool by_class) {
    // A column reference, with two characters in front and one behind cut off: `@'ID'` has size 5,
    // so substr(2, 2) gives ID. The size test leaves at least one character for the name.
    if (operand.size() > 3 && operand[0] == '@' && operand[1] == '\'') {
      const std::string name = operand.substr(2, operand.size() - 3);
      if (t && !Column(*t, name))
        Problem(std::string("the ") + what + " refers to column '" + name +
                "', which table '" + rule_->table + "' does not have");
      return;
    }
    // A formula, with three characters in front and one behind cut off: `$$(1+2)` hands `1+2` to
    // the evaluator.
    if (operand.size() > 3 && operand[0] == '$' && operand[1] == '$') {
      evaluator_.Attach(dateFormat_, nullptr);
      evaluator_.Evaluate(std::string_view(operand).substr(3, operand.size() - 4));
      if (evaluator_.ErrorCode() != 0)
        Problem(std::string("the formula of the ") + what + " fails: error " +
                std::to_string(evaluator_.ErrorCode()) + ": " + evaluator_.ErrorText());
      return;
    }
    if (!by_class || !column) return;
    // A SQLite column without a declared type compares by each value's class.
    if (db_.DsType() == DS_SQLITE && column->sqlType == sqltype::kLongVarBinary &&
        column->typeName.empty())
      return;
    // An empty operand fails the number tests, and the date test unless the format is empty, so
    // the message needs a visible form for it.
    const std::string shown = operand.empty() ? std::string("(empty)") : "'" + operand + "'";
    switch (TypeClassOf(column->sqlType)) {
      case TypeClass::kInteger:
        if (!IsWholeNumber(operand))
          Problem(std::string("the ") + what + " " + shown + " is not a whole number, but column '" +
                  column->Name() + "' holds integers (it compares as " +
                  std::to_string(ReadInteger(operand)) + ")");
        break;
      case TypeClass::kReal:
        if (!IsNumber(operand))
          Problem(std::string("the ") + what + " " + shown + " is not a number, but column '" +
                  column->Name() + "' holds numbers");
        break;
      case TypeClass::kDate:
        if (!LooksLikeDate(operand, dateFormat_))
          Problem(std::string("the ") + what + " " + shown + " is not a date in the format " +
                  dateFormat_ + " of the database, as column '" + column->Name() +
                  "' needs");
        break;
      default:
        break;
    }
  }

  void CheckLike(const std::string& like) {
    LikeToRegExpInto(like, translated_);
    CheckPattern(translated_, "like pattern");
  }

  void CheckPattern(const std::string& pattern, const char* what) {
    RegExp re;
    re.SetLimits(s_.patternLimits);
    re.CompilePattern(pattern);
    const SearchStatus status = re.CompileStatus();
    if (IsLimit(status))
      Problem(std::string("the ") + what + " does not compile: " + SearchStatusName(status));
  }

  // A lookup query: `with_refs` for "Compare with query result", whose
  // column references take the row's values.
  void CheckQuery(const Rule& r, const TableInfo* t, bool with_refs) {
    if (r.value.empty()) {
      Problem("the lookup query is empty");
      return;
    }
    // Points at the shared session or at the rule's own one, which `own` keeps alive until this
    // method returns. The later steps go through `db`, so that dialect and probe belong to the
    // same database.
    CDB* db = &db_;
    std::unique_ptr<CDB> own;
    if (r.CustomConn == 1) {
      // As the run opens it (Runner::LookupSessionFor): the stored description
      // as it stands.
      const CONN_INFO& info = r.CustomConnInfo;
      own = CDB::newDB(info.dsType);
      if (!own || !CDB::isOK(own->Connect(info))) {
        Problem("the rule's own connection cannot be opened: " +
                (own ? own->LastError : std::string("unknown data-source type")));
        return;
      }
      db = own.get();
    }
    if (HasStatementSeparator(r.value, db->Dialect())) {
      Problem("the lookup query is refused: it holds a statement separator ';' outside literals "
              "and comments");
      return;
    }
    LookupQuery::Built built;
    if (with_refs) {
      LookupQuery query;
      query.Parse(r.value);
      // Missing names are reported, and the query is still probed with NULL in their place, so
      // that its other errors show too.
      if (t)
        for (const std::string& name : query.ReferenceNames())
          if (!Column(*t, name))
            Problem("the lookup query refers to column '" + name + "', which table '" + r.table +
                    "' does not have");
      NullColumns nulls;
      // With every column NULL, a reference in plain code becomes the keyword, while one that
      // fills a whole literal binds the text NULL as a parameter.
      query.Build(nulls, true, db->Dialect(), built);
      if (!built.runnable) {
        Problem("the lookup query cannot take the row's values safely");
        return;
      }
    } else {
      built.sql = r.value;
    }
    // A subquery in FROM can only read, and Probe rolls back behind that.
    const std::string error = Probe(*db, WrapQuery(built.sql), &built.params);
    if (!error.empty()) Problem("the lookup query failed: " + error);
  }

  void CheckLibrary(int32_t code) {
    const char* table = LibraryListTable(code);
    const char* column = LibraryListColumn(code);
    if (!table || !column || !*table || !*column) {
      Problem("value library list " + std::to_string(code) + " does not exist (0 to " +
              std::to_string(kLibraryListCount - 1) + ")");
      return;
    }
    if (!s_.library) return;
    std::vector<std::string> values;
    // A list that loads but holds no entries is reported like a failed load.
    if (s_.library->LoadList(table, column, "", values) == VLibrary::kLoadFailed || values.empty())
      Problem(std::string("the value library list ") + LibraryListName(code) +
              " cannot be read from " + s_.library->FileName());
  }

  const ProjectCheckSources& s_;
  CDB& db_;
  std::string dateFormat_;
  std::string translated_;
  Expression evaluator_;
  std::map<std::string, TableInfo> tables_;
  std::vector<RuleProblem> problems_;
  const Rule* rule_ = nullptr;
  int32_t kind_ = 0;
  int32_t number_ = 0;
};

}  // namespace

std::string ProblemLine(const RuleProblem& p) {
  return std::string(p.kind == 1 ? "cleaning rule " : "rule ") + std::to_string(p.number) + " (" +
         p.table + "." + p.column + "): " + p.text;
}

std::vector<RuleProblem> CheckProjectRules(const ProjectCheckSources& sources) {
  // Without a database the result is empty, just as for a project without problems; a caller that
  // must tell the two apart has to test `db` itself.
  if (!sources.db) return {};
  Checker checker(sources);
  return checker.Run();
}

// Walks mask and text with one index, since each mask part is as wide as the text it stands for:
// three for a month name, two for a number pair, else one. With mask `YYYY-MM-DD`, `2024-13-01`
// fails on its month; days are held to 1 to 31 whatever the month.
bool LooksLikeDate(std::string_view text, std::string_view mask) {
  if (mask.empty()) return true;
  int month = -1, day = -1;
  size_t i = 0;
  while (i < mask.size()) {
    // Tested before the single letters, because the `M` of `MON` would otherwise ask for a digit.
    if (mask.compare(i, 3, "MON") == 0 || mask.compare(i, 3, "mon") == 0) {
      if (i + 3 > text.size()) return false;
      std::string name(text.substr(i, 3));
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      bool known = false;
      for (size_t m = 0; m < MonthNames.size(); ++m)
        if (MonthNames[m] == name) known = true;
      if (!known) return false;
      i += 3;
      continue;
    }
    const char m = mask[i];
    if (m == 'Y' || m == 'M' || m == 'D' || m == 'C') {
      if (i >= text.size() || !IsDigit(text[i])) return false;
      // A pair is read as one number, so that its range can be tested after the loop; a single `M`
      // or `D` only has to match a digit.
      if ((m == 'M' || m == 'D') && i + 1 < mask.size() && mask[i + 1] == m) {
        if (i + 1 >= text.size() || !IsDigit(text[i + 1])) return false;
        (m == 'M' ? month : day) = ReadDigits(text, i, 2);
        i += 2;
        continue;
      }
    } else if (i >= text.size() || text[i] != m) {
      return false;
    }
    ++i;
  }
  // -1 means that the mask held no two-digit month or day, so no range applies.
  if (month != -1 && (month < 1 || month > 12)) return false;
  if (day != -1 && (day < 1 || day > 31)) return false;
  // The loop has shown the text to be at least as long as the mask, so index `mask.size()` exists
  // when the sizes differ. A time may follow the date: with mask `YYYY-MM-DD`, `2024-02-01 10:00`
  // and `2024-02-01T10:00` pass, `2024-02-011` fails.
  return text.size() == mask.size() || text[mask.size()] == ' ' || text[mask.size()] == 'T';
}
