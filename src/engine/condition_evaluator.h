#pragma once
// ConditionEvaluator: decides a rule's condition on one value of a row:
// comparison by the column's SQL type class (engine/value_compare.h),
// `like`, patterns, column references (@'NAME') and formulas ($$(...)) in
// operands, lookup queries on the lookup session or the rule's own
// connection, value lists, the built-in patterns and the value library.
// Referenced column values are always data in lookup queries
// (engine/lookup_query.h). A pattern search that stops at one of its limits
// (regex/regexp.h) decides nothing: the condition is undecided
// (kUndecided) and UndecidedLimit names the limit.
//
// The row is a view the owner gives (ConditionRow): the result columns, the
// values as read with their NULL flags and storage classes. The evaluator
// owns none of them; the vectors must outlive it and may change between
// calls. Under NullIsNull a NULL value's view is set to the text "NULL" in
// the owner's row (what reports and statements read afterwards).
//
// A rule decided through CheckColumn keeps its translations (like patterns,
// value list splits, parsed queries, its compiled pattern and its written
// operands) in the RuleMemo its owner holds for it, from row to row; a rule
// decided directly through CheckCondition reads them anew. The evaluator
// owns the pattern cache, the formula evaluator, the lookup memories and
// sessions of a run, and the value library lists loaded in it.
//
// Every rule that cannot run (a formula or lookup query fails, its
// connection cannot be opened) is told to the host's recordFailure once per
// rule (its memo remembers it). Errors are status codes; nothing throws.
// Not thread-safe: each worker its own evaluator.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/db.h"
#include "common/sql_types.h"
#include "engine/like_pattern.h"
#include "engine/list_index.h"
#include "engine/lookup_query.h"
#include "engine/prepared_operand.h"
#include "engine/read_only_session.h"
#include "engine/run_outcome.h"
#include "engine/value_list.h"
#include "project/enums.h"
#include "regex/pattern_cache.h"
#include "regex/regexp.h"

class Expression;
class UiServices;
class VLibrary;
struct Rule;

// What a rule keeps from row to row while it is decided on one scan.
struct RuleMemo {
  LikeMemo like;
  ValueListMemo list;
  LookupQuery query;
  // The rule's own pattern, compiled at its first use in the scan: that of
  // "Match regular expression", of a `like` whose operand is written in the
  // rule, or the built-in form (for the values its validator leaves to the
  // engine).
  CompiledPattern pattern;
  // The compared value (or the range's lower bound) and the range's upper
  // bound, when written in the rule: read once.
  PreparedOperand operands[2];
  bool lookupFailureLogged = false;
  bool failureRecorded = false;  // told to recordFailure
};

// The row the conditions read: every vector indexed by result column.
// Borrowed, every pointer set; `values` is written only to put "NULL" in
// under NullIsNull.
struct ConditionRow {
  const std::vector<FLD_DESC>* columns = nullptr;
  std::vector<std::string_view>* values = nullptr;
  const std::vector<int32_t>* nulls = nullptr;  // 1: read as NULL
  // Each value's storage class (shorter than the row: text).
  const std::vector<DbValueClass>* classes = nullptr;
  // Per column: an integer's value where the session read it as a number
  // (DbRow::integers), when `hasIntegers` says the row has them.
  const std::vector<int64_t>* integers = nullptr;
  const bool* hasIntegers = nullptr;
  // The row comes from SQLite (its columns without a declared type compare
  // by each value's storage class).
  const bool* sqlite = nullptr;
};

// What the evaluator needs from its owner. Everything is borrowed.
struct ConditionHost {
  // The lookup session, asked for anew at every query; may be empty or give
  // null (lookups fail).
  std::function<CDB*()> lookupSession;
  // "Could not resolve" messages; null shows nothing.
  UiServices* ui = nullptr;
  // The bounds of the pattern searches.
  RegExpLimits patternLimits;
  // Told, once per rule, that `rule` cannot run: `number` is the 1-based
  // number the owner gave CheckColumn, 0 for a rule decided directly.
  std::function<void(const Rule& rule, int32_t number, RuleFailureCause cause,
                     const std::string& reason)>
      recordFailure;
};

// What a run's conditions read of its settings and session.
struct ConditionSettings {
  int32_t nullIsNull = 0;  // a NULL value reads as the text "NULL"
  int32_t logLevel = 0;    // 1: lookups are logged with their values
  std::string dateFormat;  // the session's date format
  VLibrary* library = nullptr;  // the value library; null: its lists are empty
};

class ConditionEvaluator {
 public:
  // What CheckCondition answers when a pattern search of the condition
  // stopped at one of its limits (steps, depth, recursion, memory, size)
  // without finding a match: the condition is neither true nor false, and
  // the rule's `not` does not turn it.
  static constexpr int32_t kUndecided = 2;

  ConditionEvaluator(ConditionHost host, const ConditionRow& row);
  ~ConditionEvaluator();
  ConditionEvaluator(const ConditionEvaluator&) = delete;
  ConditionEvaluator& operator=(const ConditionEvaluator&) = delete;

  // Starts a run with `settings`: clears the lookup memories, the library
  // lists, the once-per-run messages and the failed connections, closes the
  // private lookup sessions and attaches the formula evaluator.
  void StartRun(ConditionSettings settings);
  // Private lookup sessions opened from now on are made read-only (a
  // preview), or no longer.
  void SetReadOnlyLookups(bool on) { readOnlyLookups_ = on; }
  // Closes the private sessions that lookups of rules with their own
  // connection kept open during the run.
  void ReleaseLookupSessions();

  // `rule` on column `c` of the row (its value, NULL flag and type), keeping
  // its translations in `memo`; `number` (1-based) names the rule to
  // recordFailure. A SQLite column without a declared type takes the type
  // of the value's storage class (ValueTypeCode). 0 for a column outside
  // the row. Inline: it runs for every rule on every row.
  int32_t CheckColumn(const Rule& rule, int32_t c, RuleMemo& memo, int32_t number) {
    std::vector<std::string_view>& values = *row_.values;
    const std::vector<int32_t>& nulls = *row_.nulls;
    if (c < 0 || static_cast<size_t>(c) >= values.size() || static_cast<size_t>(c) >= nulls.size())
      return 0;
    current_ = {&rule, &memo, number};
    if (*row_.hasIntegers && static_cast<size_t>(c) < row_.integers->size() &&
        static_cast<size_t>(c) < row_.classes->size() &&
        (*row_.classes)[c] == DbValueClass::kInteger) {
      cellText_ = values[c];
      cellInteger_ = &(*row_.integers)[c];
    }
    const int32_t result = CheckCondition(values[c], nulls[c], rule, ValueTypeCode(c));
    cellInteger_ = nullptr;
    current_ = Planned();
    return result;
  }
  // 1 when `rule`'s condition holds for `value` (which becomes "NULL" under
  // NullIsNull), 0 when it does not, kUndecided when a pattern search could
  // not decide it.
  int32_t CheckCondition(std::string_view& value, int32_t isNull, const Rule& rule,
                         int32_t typeCode);
  // CheckCondition on a text of the caller's own, which becomes "NULL" the
  // same way.
  int32_t CheckCondition(std::string& value, int32_t isNull, const Rule& rule, int32_t typeCode);

  // Comparison `operation` (0 = ... 5 <=, 6 like) of `value` with `operand`
  // (a literal, an @'COLUMN' reference or a $$(formula)) by the type class
  // of `typeCode`.
  int32_t CompareValues(std::string_view value, int32_t operation, std::string_view operand,
                        int32_t typeCode, int32_t ignoreCase);

  // The SQL type code by which column `c` of the row compares: the column's
  // own, or for a SQLite column without a declared type that of the value's
  // storage class (integer -5, real 8, text and NULL 12, blob -4).
  int32_t ValueTypeCode(int32_t c) const {
    const int32_t type = (*row_.columns)[c].sqlType;
    // Only a column reported as binary can be one without a declared type.
    return type == sqltype::kLongVarBinary ? BinaryColumnTypeCode(c) : type;
  }

  // The limit that made the last CheckCondition undecided, and the record
  // text of an undecided condition: "Undecided (pattern search stopped:
  // LIMIT)" (reused).
  SearchStatus UndecidedLimit() const { return undecidedLimit_; }
  const std::string& UndecidedText();

  // The last evaluation: 1 when it compared with a value it found (a
  // column, a formula, a query's answer), that value.
  int32_t Compared() const { return compared_; }
  const std::string& ComparisonValue() const { return comparisonValue_; }
  // The values of the last "In query result set" query.
  const IndexedList& QuerySetValues() const { return lastSetValues_; }

 private:
  class RowColumns;
  class EvaluatorRow;

  // The rule being decided through CheckColumn.
  struct Planned {
    const Rule* rule = nullptr;
    RuleMemo* memo = nullptr;
    int32_t number = 0;
  };

  // ValueTypeCode of a column reported as binary.
  int32_t BinaryColumnTypeCode(int32_t c) const;
  Expression& Evaluator();
  RuleMemo& MemoFor(const Rule& rule);
  // CompareValues for operand `slot` (0 the compared value or lower bound,
  // 1 the upper bound, -1 none) of the rule being decided: an operand
  // written in the rule is read once through its memo.
  int32_t CompareOperand(std::string_view value, int32_t operation, std::string_view operand,
                         int32_t typeCode, int32_t ignoreCase, int slot);
  // The comparison after its operand step: `operand` is compared as it is;
  // `prepared` (may be null) holds its readings when it is written in the
  // rule being decided.
  int32_t CompareResolved(std::string_view value, int32_t operation, std::string_view operand,
                          int32_t typeCode, int32_t ignoreCase, PreparedOperand* prepared = nullptr);
  // Comparison of two dates read through the date format.
  int32_t CompareDates(std::string_view value, int32_t operation, std::string_view operand,
                       PreparedOperand* prepared);
  // `value` read as an integer (ReadInteger): the number itself when
  // `value` is the cell being decided and the session read it as one.
  int64_t CellInteger(std::string_view value) const;
  // The memo entries of the rule being decided through CheckColumn; null
  // for a rule decided directly (its operands and pattern are read anew).
  CompiledPattern* RulePattern();
  PreparedOperand* RuleOperand(int slot);
  // Matches with the rule's own pattern (RulePattern, compiled from
  // `pattern` at its first use), or through the cache for a rule decided
  // directly.
  bool MatchesRulePattern(std::string_view subject, std::string_view pattern, std::string* templ);
  // True when the pattern matches the subject; a search that stopped at a
  // limit before it found a match marks the condition being decided as
  // undecided and gives false.
  bool Matches(std::string_view subject, std::string_view pattern, std::string* templ);
  bool Matches(std::string_view subject, CompiledPattern& pattern, std::string* templ);
  void NoteSearchLimit(SearchStatus status);
  void ReportUnresolved(std::string_view name);
  // Tells recordFailure that the rule being decided cannot run, once per
  // rule: its memo remembers it, so a failure repeated on every row costs a
  // test.
  void RecordCurrentFailure(RuleFailureCause cause, const std::string& reason);
  // True when the failure of the rule being decided is recorded already.
  bool CurrentFailureRecorded();

  // The row's text of column `name` ("NULL" for a NULL): 1 found, 0 not
  // found (logged).
  int32_t ResolveColumn(std::string_view name, std::string& out);
  // `query` with its column references replaced by the row's values, each
  // placed as data: out.sql holds "?" markers for the values in out.params;
  // out.runnable is false when a value could not be placed safely.
  void ResolveQuery(std::string_view query, const SqlDialectInfo& dialect,
                    LookupQuery::Built& out);
  // "Compare with query result": runs the rule's query (its references
  // resolved) and compares the value with the first column of the first
  // row. A query without references is remembered with its answer for later
  // rows of the run. A query that fails, finds no row or has no session
  // gives 0.
  int32_t CompareWithQuery(std::string_view value, const Rule& rule, int32_t typeCode);
  // "In query result set": 1 when the value is among the first column of the
  // rule's query (run as written, once while the same query is asked in a
  // row; a NULL is the empty text). A failed query gives an empty set.
  int32_t InQuerySet(std::string_view value, const Rule& rule);
  // "In value list": 1 when the value is an entry of the comma list.
  int32_t InValueList(std::string_view value, std::string_view list, int32_t ignoreCase);
  // "Is well known data": the built-in pattern of KnownData `kind`.
  int32_t IsKnownData(std::string_view value, int32_t kind);
  // "In value library": 1 when the value is in the library list `listCode`
  // (0 to 9; other codes give 0), loaded at its first use in the run.
  int32_t InValueLibrary(std::string_view value, int32_t listCode, int32_t ignoreCase);

  // The connection a lookup query of `rule` runs on, as the memories name
  // it, and whether `key` names that connection (without building the key).
  static std::string ConnectionKey(const Rule& rule);
  static bool SameConnection(const Rule& rule, const std::string& key);
  // A session for a lookup query of `rule`: the rule's own connection (kept
  // open for the run) or the lookup session; null when none is usable.
  CDB* LookupSessionFor(const Rule& rule);
  // Runs a built lookup query on statement 0 of `db`.
  static DbStatus RunLookup(CDB& db, const LookupQuery::Built& q);
  // Inside a transaction a failed statement can spoil it for every later
  // one (PostgreSQL refuses them until the transaction ends, unless its
  // driver rolls the statement back itself): a lookup query then runs under
  // a savepoint. BeginLookup sets it (true when it did); EndLookup, after the
  // query's result is closed, rolls back to it when the query failed and
  // releases it, keeping the failure's LastError.
  static bool BeginLookup(CDB& db);
  static void EndLookup(CDB& db, bool guarded, bool failed);
  // Logs "Lookup query failed: SQL[: error]" once per rule and run. With
  // `built` and LogLevel 1 the SQL shows its bound values (LoggedSql).
  void LogLookupFailure(const Rule& rule, const std::string& sql, const LookupQuery::Built* built,
                        CDB* db);

  ConditionHost host_;
  ConditionRow row_;
  ConditionSettings settings_;

  // The matcher's scratch space, and the compiled patterns that change from
  // row to row (`like` operands read from the row) or belong to rules
  // decided outside a plan.
  PatternCache patterns_;
  // The built-in forms are decided by their validators (the limits allow).
  bool knownDataFast_ = true;
  bool undecided_ = false;
  SearchStatus undecidedLimit_ = SearchStatus::kNoMatch;
  std::string undecidedText_;
  std::unique_ptr<Expression> evaluator_;
  std::unique_ptr<EvaluatorRow> evaluatorRow_;

  // The rule being decided through CheckColumn, the rule being decided
  // (either way), and the memo of rules decided directly.
  Planned current_;
  const Rule* evaluating_ = nullptr;
  RuleMemo fallbackMemo_;
  // While CheckColumn decides a rule on a cell the session read as an
  // integer: that cell's text and value, so that an integer comparison of
  // exactly that text takes the value instead of reading the text again
  // (CellInteger). Null otherwise.
  std::string_view cellText_;
  const int64_t* cellInteger_ = nullptr;

  // The last evaluation.
  int32_t compared_ = 0;
  std::string comparisonValue_;

  // (rule, column name) pairs whose "Could not resolve" message was shown in
  // this run.
  std::set<std::pair<const Rule*, std::string>> unresolvedShown_;

  // The lookup memories (cleared at the start of every run). Each query
  // memory also names the connection its query ran on ("" for the lookup
  // session), so that two rules asking the same query of different
  // databases do not share an answer.
  bool lastLookupValid_ = false;
  std::string lastLookupQuery_;
  std::string lastLookupConn_;
  std::string lastLookupResult_;
  bool lastSetValid_ = false;
  std::string lastSetQuery_;
  std::string lastSetConn_;
  IndexedList lastSetValues_;
  // The value library lists in use, one per list code, loaded at their first
  // use in a run: rules on different lists take turns row by row, and one
  // shared list would be reloaded and re-indexed at every turn.
  static constexpr int kLibraryLists = kLibraryListCount;
  IndexedList libraryLists_[kLibraryLists];
  bool libraryLoaded_[kLibraryLists] = {};

  // Private sessions of rules with their own connection, by connection
  // string, for the run; and the connections that failed in this run (not
  // tried again).
  struct PrivateSession {
    CONN_INFO info;
    std::unique_ptr<CDB> db;
    // During a preview: the session cannot change data (ended before the
    // session is closed).
    std::unique_ptr<ReadOnlySession> readOnly;
  };
  bool readOnlyLookups_ = false;
  std::vector<PrivateSession> privateSessions_;
  std::vector<CONN_INFO> failedConnections_;

  // Reused buffers.
  std::string operand_;
  std::string lookupText_;
  std::string template_;
  LookupQuery::Built built_;
};
