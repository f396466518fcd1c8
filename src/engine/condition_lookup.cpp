// Lookup queries of conditions (engine/condition_evaluator.h): "Compare with query result" and "In query
// result set", on the lookup session or on a rule's own connection, with the
// memories that spare repeated queries.
//
// Column references in a Compare with query result query are replaced by
// the current row's values as data (engine/lookup_query.h): a value read
// from the database never changes what the query does.
//
// A rule's own connection is opened at its first query of a run and kept for
// the rest of the run; one that cannot be opened is not tried again in that
// run (a server that is down would otherwise cost a connection timeout for
// every row). A failing query is logged once per rule and run.

#include <charconv>

#include "common/log.h"
#include "engine/condition_evaluator.h"
#include "project/rule.h"

// The row's columns as LookupQuery sees them, with ResolveColumn's logging
// for names that are not columns.
class ConditionEvaluator::RowColumns : public LookupQuery::Columns {
 public:
  explicit RowColumns(const ConditionRow& r) : r_(r) {}
  bool Find(std::string_view name, std::string_view& text, bool& is_null) override {
    const std::vector<FLD_DESC>& columns = *r_.columns;
    const std::vector<std::string_view>& values = *r_.values;
    const std::vector<int32_t>& nulls = *r_.nulls;
    for (size_t c = 0; c < columns.size() && c < values.size(); ++c) {
      if (columns[c].Name() != name) continue;
      is_null = c < nulls.size() && nulls[c] == 1;
      text = is_null ? std::string_view("NULL") : values[c];
      return true;
    }
    theLog.Bug(std::string(name).c_str(), "Could not find column or value", nullptr, 0);
    return false;
  }

 private:
  const ConditionRow& r_;
};

void ConditionEvaluator::ResolveQuery(std::string_view query, const SqlDialectInfo& dialect,
                          LookupQuery::Built& out) {
  LookupQuery parsed;
  RuleMemo& memo = evaluating_ ? MemoFor(*evaluating_) : fallbackMemo_;
  LookupQuery& q = evaluating_ ? memo.query : parsed;
  q.Parse(query);
  RowColumns cols(row_);
  q.Build(cols, /*can_bind=*/true, dialect, out);
}

std::string ConditionEvaluator::ConnectionKey(const Rule& rule) {
  if (rule.CustomConn != 1) return std::string();
  return std::to_string(rule.CustomConnInfo.dsType) + ':' + rule.CustomConnInfo.connectionString;
}

bool ConditionEvaluator::SameConnection(const Rule& rule, const std::string& key) {
  if (rule.CustomConn != 1) return key.empty();
  char number[16];
  const auto [end, ec] = std::to_chars(number, number + sizeof number, rule.CustomConnInfo.dsType);
  const std::string_view prefix(number, static_cast<size_t>(end - number));
  const std::string& cs = rule.CustomConnInfo.connectionString;
  return ec == std::errc() && key.size() == prefix.size() + 1 + cs.size() &&
         std::string_view(key).substr(0, prefix.size()) == prefix && key[prefix.size()] == ':' &&
         std::string_view(key).substr(prefix.size() + 1) == cs;
}

CDB* ConditionEvaluator::LookupSessionFor(const Rule& rule) {
  if (rule.CustomConn != 1) {
    CDB* db = host_.lookupSession ? host_.lookupSession() : nullptr;
    return db && db->Connected ? db : nullptr;
  }
  const CONN_INFO& info = rule.CustomConnInfo;
  for (PrivateSession& s : privateSessions_)
    if (!(s.info != info) && s.db) return s.db->Connected ? s.db.get() : nullptr;
  for (const CONN_INFO& failed : failedConnections_)
    if (!(failed != info)) return nullptr;
  std::unique_ptr<CDB> db = CDB::newDB(info.dsType);
  if (!db || !CDB::isOK(db->Connect(info))) {
    std::string text = "Lookup connection failed: " + info.ConInfo(1, 1);
    if (db) text += ": " + db->LastError;
    theLog.Bug(text.c_str(), "Runner::LookupSession", nullptr, 0);
    const Rule* outer = evaluating_;
    evaluating_ = &rule;
    RecordCurrentFailure(RuleFailureCause::kLookup,
                         "its connection cannot be opened" +
                             (db ? ": " + db->LastError : std::string()));
    evaluating_ = outer;
    failedConnections_.push_back(info);
    return nullptr;
  }
  std::unique_ptr<ReadOnlySession> readOnly;
  if (readOnlyLookups_) {
    readOnly = std::make_unique<ReadOnlySession>(db.get());
    if (!readOnly->Active()) {
      const Rule* outer = evaluating_;
      evaluating_ = &rule;
      RecordCurrentFailure(RuleFailureCause::kLookup,
                           "its connection cannot be made read-only for the preview: " +
                               db->LastError);
      evaluating_ = outer;
      readOnly.reset();
      db->Disconnect();
      failedConnections_.push_back(info);
      return nullptr;
    }
  }
  privateSessions_.push_back({info, std::move(db), std::move(readOnly)});
  return privateSessions_.back().db.get();
}

namespace {
constexpr char kLookupSavepoint[] = "veldra_lookup";
}  // namespace

bool ConditionEvaluator::BeginLookup(CDB& db) {
  return db.InTransaction() && CDB::isOK(db.Savepoint(kLookupSavepoint));
}

void ConditionEvaluator::EndLookup(CDB& db, bool guarded, bool failed) {
  if (!guarded) return;
  const std::string error = db.LastError;
  if (failed) db.RollbackToSavepoint(kLookupSavepoint);
  db.ReleaseSavepoint(kLookupSavepoint);
  db.LastError = error;
}

DbStatus ConditionEvaluator::RunLookup(CDB& db, const LookupQuery::Built& q) {
  if (q.params.empty()) return db.ExecuteDirect(q.sql, 0);
  return db.ExecuteParams(q.sql, q.params, 0);
}

void ConditionEvaluator::LogLookupFailure(const Rule& rule, const std::string& sql,
                              const LookupQuery::Built* built, CDB* db) {
  RuleMemo& memo = MemoFor(rule);
  if (memo.lookupFailureLogged && &memo != &fallbackMemo_) return;
  memo.lookupFailureLogged = true;
  std::string text = "Lookup query failed: ";
  // The values only in the debug log: the default log keeps data out.
  text += built != nullptr && settings_.logLevel == 1 ? LoggedSql(*built) : sql;
  if (db && !db->LastError.empty()) text += ": " + db->LastError;
  // The outcome names the query as the rule holds it, never a row's values.
  std::string reason = rule.value;
  if (built != nullptr && !built->runnable)
    reason += ": a value cannot be placed safely";
  else if (db && !db->LastError.empty())
    reason += ": " + db->LastError;
  const Rule* outer = evaluating_;
  evaluating_ = &rule;
  RecordCurrentFailure(RuleFailureCause::kLookup, reason);
  evaluating_ = outer;
  theLog.Bug(text.c_str(), "Runner::CheckCondition", nullptr, 0);
}

int32_t ConditionEvaluator::CompareWithQuery(std::string_view value, const Rule& rule, int32_t typeCode) {
  bool remembered = false;
  if (lastLookupValid_ && rule.value == lastLookupQuery_ && SameConnection(rule, lastLookupConn_)) {
    // The memory of the last query without references. Its value is also
    // this evaluation's comparison value.
    lookupText_ = lastLookupResult_;
    comparisonValue_ = lookupText_;
    built_.sql.clear();
    remembered = true;
  } else {
    // The session first: its dialect decides how the values are placed.
    CDB* db = LookupSessionFor(rule);
    if (!db) {
      if (rule.CustomConn != 1 && !CurrentFailureRecorded())
        RecordCurrentFailure(RuleFailureCause::kLookup, "the lookup session is not connected");
      return 0;
    }
    ResolveQuery(rule.value, db->Dialect(), built_);
    if (!built_.runnable) {
      LogLookupFailure(rule, built_.sql, &built_, nullptr);
      return 0;
    }
    bool got = false;
    const bool guarded = BeginLookup(*db);
    const bool ran = CDB::isOK(RunLookup(*db, built_));
    if (ran) {
      if (CDB::isOK(db->Fetch(0))) {
        int32_t length = 0;
        db->GetData(1, lookupText_, length, 0, 0);
        if (length == -1) lookupText_ = "NULL";
        comparisonValue_ = lookupText_;
        got = true;
      }
    } else {
      LogLookupFailure(rule, built_.sql, &built_, db);
    }
    db->CloseCursor(0);
    EndLookup(*db, guarded, !ran);
    if (!got) return 0;
    if (built_.references == 0 && built_.params.empty() && built_.sql == rule.value) {
      lastLookupValid_ = true;
      lastLookupQuery_ = rule.value;
      lastLookupConn_ = ConnectionKey(rule);
      lastLookupResult_ = lookupText_;
    }
  }
  compared_ = 1;
  if (settings_.logLevel == 1) {
    // The query as it ran, its bound values written in (a remembered query
    // has none and is the rule's text); every value shown harmlessly.
    std::string text = "Compare '";
    AppendLogValue(text, value);
    text += "' with SQL '";
    text += remembered ? rule.value : LoggedSql(built_);
    text += "' (";
    AppendLogValue(text, lookupText_);
    text += ")";
    theLog.Bug(text.c_str(), nullptr, nullptr, 0);
  }
  // The lookup value is data: it is compared as it is, never read as a column
  // reference or a formula.
  return CompareResolved(value, rule.opCode, lookupText_, typeCode, rule.IgnoreCase);
}

int32_t ConditionEvaluator::InQuerySet(std::string_view value, const Rule& rule) {
  if (!lastSetValid_ || rule.value != lastSetQuery_ || !SameConnection(rule, lastSetConn_)) {
    lastSetValid_ = true;
    lastSetValues_.Clear();
    lastSetQuery_ = rule.value;
    lastSetConn_ = ConnectionKey(rule);
    if (CDB* db = LookupSessionFor(rule)) {
      const bool guarded = BeginLookup(*db);
      const bool ran = CDB::isOK(db->ExecuteDirect(rule.value, 0));
      if (ran) {
        std::string text;
        while (CDB::isOK(db->Fetch(0))) {
          int32_t length = 0;
          db->GetData(1, text, length, 0, 0);
          if (length == -1) text.clear();
          lastSetValues_.Append(text);
        }
      } else {
        LogLookupFailure(rule, rule.value, nullptr, db);
      }
      db->CloseCursor(0);
      EndLookup(*db, guarded, !ran);
    } else if (rule.CustomConn != 1) {
      RecordCurrentFailure(RuleFailureCause::kLookup, "the lookup session is not connected");
    }
  }
  return lastSetValues_.Contains(value, rule.IgnoreCase != 0) ? 1 : 0;
}

void ConditionEvaluator::ReleaseLookupSessions() {
  for (PrivateSession& s : privateSessions_) {
    s.readOnly.reset();
    if (s.db) s.db->Disconnect();
  }
  privateSessions_.clear();
}
