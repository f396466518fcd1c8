// Condition evaluation (engine/condition_evaluator.h): the decision of every
// check type on one value of the row, comparison by SQL type class, dates,
// `like`, operands that reference columns or hold formulas, value lists, the
// built-in patterns and the value library. The lookup queries are in
// condition_lookup.cpp.

#include "engine/condition_evaluator.h"

#include <cstdio>

#include "common/log.h"
#include "common/sql_types.h"
#include "common/ui_services.h"
#include "engine/statement_builder.h"
#include "engine/value_compare.h"
#include "library/vlibrary.h"
#include "project/rule.h"
#include "regex/known_data.h"
#include "regex/known_data_matcher.h"
#include "values/date_mask.h"
#include "values/expression.h"

namespace {

// What a NULL reads as under NullIsNull.
constexpr std::string_view kNullText = "NULL";

// Replaces every "%VALUE%" of `text` by `value`, into `out`.
void ReplaceValueMacro(std::string_view text, std::string_view value, std::string& out) {
  static constexpr std::string_view kMacro = "%VALUE%";
  out.clear();
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(kMacro, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(value);
    pos = hit + kMacro.size();
  }
  out.append(text.substr(pos));
}

}  // namespace

// The row as the formula evaluator reads it: the texts as held in the row's
// values (a NULL column reads as the text the session left for it, or
// "NULL" once NullIsNull has put that there).
class ConditionEvaluator::EvaluatorRow final : public ExpressionRow {
 public:
  explicit EvaluatorRow(const ConditionRow& r) : r_(r) {}
  size_t ColumnCount() const override {
    return r_.columns->size() < r_.values->size() ? r_.columns->size() : r_.values->size();
  }
  std::string_view ColumnName(size_t c) const override { return (*r_.columns)[c].Name(); }
  int32_t ColumnType(size_t c) const override { return (*r_.columns)[c].sqlType; }
  std::string_view ValueText(size_t c) const override { return (*r_.values)[c]; }
  bool IsNull(size_t) const override { return false; }

 private:
  const ConditionRow& r_;
};

ConditionEvaluator::ConditionEvaluator(ConditionHost host, const ConditionRow& row)
    : host_(std::move(host)),
      row_(row),
      patterns_(host_.patternLimits),
      knownDataFast_(KnownDataMatcherApplies(host_.patternLimits)),
      evaluatorRow_(std::make_unique<EvaluatorRow>(row_)) {}

ConditionEvaluator::~ConditionEvaluator() { ReleaseLookupSessions(); }

void ConditionEvaluator::StartRun(ConditionSettings settings) {
  settings_ = std::move(settings);
  // The lookup memories serve one run only: a run after a cleaning run must
  // not see query results from before the change.
  lastLookupValid_ = false;
  lastLookupQuery_.clear();
  lastLookupConn_.clear();
  lastLookupResult_.clear();
  lastSetValid_ = false;
  lastSetQuery_.clear();
  lastSetConn_.clear();
  lastSetValues_.Clear();
  for (int i = 0; i < kLibraryLists; ++i) {
    libraryLists_[i].Clear();
    libraryLoaded_[i] = false;
  }
  unresolvedShown_.clear();
  ReleaseLookupSessions();
  failedConnections_.clear();
  fallbackMemo_ = RuleMemo();
  Evaluator().Attach(settings_.dateFormat, evaluatorRow_.get());
}

Expression& ConditionEvaluator::Evaluator() {
  if (!evaluator_) {
    evaluator_ = std::make_unique<Expression>();
    evaluator_->Attach(settings_.dateFormat, evaluatorRow_.get());
  }
  return *evaluator_;
}

bool ConditionEvaluator::Matches(std::string_view subject, std::string_view pattern,
                                 std::string* templ) {
  // The cache keeps every distinct pattern compiled, so a pattern is
  // compiled once, not for every row.
  SearchStatus status = SearchStatus::kNoMatch;
  // A match found decides, also when the template loop after it stopped at
  // a limit: nothing reads the template's substitutions.
  if (patterns_.Matches(subject, pattern, templ, &status) != 0) return true;
  NoteSearchLimit(status);
  return false;
}

bool ConditionEvaluator::Matches(std::string_view subject, CompiledPattern& pattern,
                                 std::string* templ) {
  SearchStatus status = SearchStatus::kNoMatch;
  if (patterns_.Matches(subject, pattern, templ, &status) != 0) return true;
  NoteSearchLimit(status);
  return false;
}

void ConditionEvaluator::NoteSearchLimit(SearchStatus status) {
  if (IsLimit(status)) {
    // "No match" would be a guess: the search gave up before it knew.
    undecided_ = true;
    undecidedLimit_ = status;
  }
}

CompiledPattern* ConditionEvaluator::RulePattern() {
  if (!current_.memo || !evaluating_ || current_.rule != evaluating_) return nullptr;
  return &current_.memo->pattern;
}

PreparedOperand* ConditionEvaluator::RuleOperand(int slot) {
  if (!current_.memo || !evaluating_ || current_.rule != evaluating_ || slot < 0 || slot > 1)
    return nullptr;
  return &current_.memo->operands[slot];
}

bool ConditionEvaluator::MatchesRulePattern(std::string_view subject, std::string_view pattern,
                                            std::string* templ) {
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

const std::string& ConditionEvaluator::UndecidedText() {
  undecidedText_ = "Undecided (pattern search stopped: ";
  undecidedText_ += SearchStatusName(undecidedLimit_);
  undecidedText_ += ')';
  return undecidedText_;
}

void ConditionEvaluator::RecordCurrentFailure(RuleFailureCause cause, const std::string& reason) {
  if (!evaluating_) return;
  RuleMemo& memo = MemoFor(*evaluating_);
  if (&memo != &fallbackMemo_) {
    if (memo.failureRecorded) return;
    memo.failureRecorded = true;
  }
  // The planned rule's number; 0 lets the owner find it.
  const int32_t number = current_.memo && current_.rule == evaluating_ ? current_.number : 0;
  if (host_.recordFailure) host_.recordFailure(*evaluating_, number, cause, reason);
}

bool ConditionEvaluator::CurrentFailureRecorded() {
  if (!evaluating_) return true;
  const RuleMemo& memo = MemoFor(*evaluating_);
  return &memo != &fallbackMemo_ && memo.failureRecorded;
}

RuleMemo& ConditionEvaluator::MemoFor(const Rule& rule) {
  if (current_.memo && current_.rule == &rule) return *current_.memo;
  return fallbackMemo_;
}

int32_t ConditionEvaluator::BinaryColumnTypeCode(int32_t c) const {
  const FLD_DESC& column = (*row_.columns)[c];
  if (!StatementBuilder::UntypedSqliteColumn(column, *row_.sqlite) ||
      static_cast<size_t>(c) >= row_.classes->size())
    return column.sqlType;
  switch ((*row_.classes)[c]) {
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

int32_t ConditionEvaluator::CheckCondition(std::string& value, int32_t isNull, const Rule& rule,
                               int32_t typeCode) {
  std::string_view view = value;
  const int32_t result = CheckCondition(view, isNull, rule, typeCode);
  if (view.data() != value.data() || view.size() != value.size()) value.assign(view);
  return result;
}

int32_t ConditionEvaluator::CheckCondition(std::string_view& value, int32_t isNull, const Rule& rule,
                               int32_t typeCode) {
  compared_ = 0;
  if (isNull && settings_.nullIsNull) {
    value = kNullText;
    isNull = 0;
  }
  const Rule* outer = evaluating_;
  evaluating_ = &rule;
  // Set by a pattern search of this condition that stopped at a limit.
  const bool outerUndecided = undecided_;
  undecided_ = false;
  const bool ignore_case = rule.IgnoreCase != 0;
  int32_t result = 0;
  if (isNull) {
    result = (rule.colCheck == kCheckIsNull || rule.colCheck == kCheckUnconditional) ? 1 : 0;
  } else {
    switch (rule.colCheck) {
      case kCheckCompareValue:
        result = CompareOperand(value, rule.opCode, rule.value, typeCode, rule.IgnoreCase, 0);
        break;
      case kCheckMatchRegex:
        // The template's substitutions are not used by anything, so an empty
        // template is not passed at all.
        if (rule.ActParams.empty()) {
          result = MatchesRulePattern(value, rule.value, nullptr) ? 1 : 0;
        } else {
          ReplaceValueMacro(rule.ActParams, value, template_);
          result = MatchesRulePattern(value, rule.value, &template_) ? 1 : 0;
        }
        break;
      case kCheckCompareQuery:
        result = CompareWithQuery(value, rule, typeCode);
        break;
      case kCheckIsNull:
        result = 0;
        break;
      case kCheckIsEmpty:
        result = value.empty() ? 1 : 0;
        break;
      case kCheckInRange:
        result = CompareOperand(value, kOpGreaterEqual, rule.from, typeCode, rule.IgnoreCase, 0) &&
                         CompareOperand(value, kOpLessEqual, rule.to, typeCode, rule.IgnoreCase, 1)
                     ? 1
                     : 0;
        break;
      case kCheckContains:
        result = ContainsText(value, rule.value, ignore_case) ? 1 : 0;
        break;
      case kCheckUnconditional:
        result = 1;
        break;
      case kCheckInValueList:
        result = InValueList(value, rule.value, rule.IgnoreCase);
        break;
      case kCheckInQueryResult:
        result = InQuerySet(value, rule);
        break;
      case kCheckKnownData:
        result = IsKnownData(value, rule.KnownData);
        break;
      case kCheckInLibrary:
        result = InValueLibrary(value, rule.KnownData, rule.IgnoreCase);
        break;
      default:
        result = 0;
    }
  }
  evaluating_ = outer;
  const bool undecided = undecided_;
  undecided_ = outerUndecided;
  // An undecided condition stays undecided under `not`: turning "could not
  // tell" into "holds" is what would let a delete reach a matching row.
  if (undecided) return kUndecided;
  if (rule.not_ == 1) result = result ? 0 : 1;
  return result;
}

void ConditionEvaluator::ReportUnresolved(std::string_view name) {
  // Shown once per rule and run: once per row would take a click per row of
  // the table. ResolveColumn has logged it already.
  if (!host_.ui) return;
  auto key = std::make_pair(evaluating_, std::string(name));
  if (!unresolvedShown_.insert(std::move(key)).second) return;
  std::string text = "Could not resolve referenece to column: ";
  text.append(name);
  host_.ui->Message(text, "Error", MsgIcon::kError, MsgButtons::kOk);
}

int32_t ConditionEvaluator::CompareValues(std::string_view value, int32_t operation,
                                          std::string_view operand, int32_t typeCode,
                                          int32_t ignoreCase) {
  return CompareOperand(value, operation, operand, typeCode, ignoreCase, -1);
}

int32_t ConditionEvaluator::CompareOperand(std::string_view value, int32_t operation, std::string_view operand,
                               int32_t typeCode, int32_t ignoreCase, int slot) {
  // An operand of more than three characters may reference a column or hold
  // a formula; anything else is compared as written (without a copy).
  if (operand.size() > 3) {
    if (operand[0] == '@' && operand[1] == '\'') {
      const std::string_view name = operand.substr(2, operand.size() - 3);
      operand_.assign(operand);
      if (ResolveColumn(name, operand_))
        comparisonValue_ = operand_;
      else
        ReportUnresolved(name);
      compared_ = 1;
      return CompareResolved(value, operation, operand_, typeCode, ignoreCase);
    }
    if (operand[0] == '$' && operand[1] == '$') {
      operand_ = Evaluator().Evaluate(operand.substr(3, operand.size() - 4));
      if (Evaluator().ErrorCode() != 0 && !CurrentFailureRecorded())
        RecordCurrentFailure(RuleFailureCause::kFormula,
                             std::to_string(Evaluator().ErrorCode()) + ": " + Evaluator().ErrorText());
      comparisonValue_ = operand_;
      compared_ = 1;
      return CompareResolved(value, operation, operand_, typeCode, ignoreCase);
    }
  }
  // Written in the rule: the same text on every row, read once.
  return CompareResolved(value, operation, operand, typeCode, ignoreCase, RuleOperand(slot));
}

int32_t ConditionEvaluator::CompareResolved(std::string_view value, int32_t operation,
                                std::string_view operand, int32_t typeCode, int32_t ignoreCase,
                                PreparedOperand* prepared) {
  const TypeClass cls = TypeClassOf(typeCode);
  if (cls == TypeClass::kDate) return CompareDates(value, operation, operand, prepared);
  if (operation == kOpLike) {
    if (cls != TypeClass::kText) return 0;
    CompiledPattern* own = prepared ? RulePattern() : nullptr;
    if (own != nullptr && own->Ready()) return Matches(value, *own, nullptr) ? 1 : 0;
    RuleMemo& memo = evaluating_ ? MemoFor(*evaluating_) : fallbackMemo_;
    const std::string& translated = memo.like.Translate(operand);
    if (own == nullptr) return Matches(value, translated, nullptr) ? 1 : 0;
    return MatchesRulePattern(value, translated, nullptr) ? 1 : 0;
  }
  if (prepared != nullptr) {
    switch (cls) {
      case TypeClass::kInteger:
        return CompareIntegers(CellInteger(value), operation, prepared->Integer(operand)) ? 1 : 0;
      case TypeClass::kReal:
        return CompareReals(ReadReal(value), operation, prepared->Real(operand)) ? 1 : 0;
      default:
        break;
    }
  }
  if (cls == TypeClass::kInteger)
    return CompareIntegers(CellInteger(value), operation, ReadInteger(operand)) ? 1 : 0;
  return CompareInClass(cls, value, operation, operand, ignoreCase != 0) ? 1 : 0;
}

int64_t ConditionEvaluator::CellInteger(std::string_view value) const {
  if (cellInteger_ != nullptr && value.data() == cellText_.data() && value.size() == cellText_.size())
    return *cellInteger_;
  return ReadInteger(value);
}

int32_t ConditionEvaluator::CompareDates(std::string_view value, int32_t operation, std::string_view operand,
                             PreparedOperand* prepared) {
  int32_t d1 = 0, m1 = 0, y1 = 0, d2 = 0, m2 = 0, y2 = 0;
  DateScanLowLevel(value, d1, m1, y1, 0, settings_.dateFormat, 1934, 2033);
  if (prepared != nullptr)
    prepared->Date(operand, settings_.dateFormat, d2, m2, y2);
  else
    DateScanLowLevel(operand, d2, m2, y2, 0, settings_.dateFormat, 1934, 2033);
  int order = 0;
  if (y1 != y2)
    order = y1 < y2 ? -1 : 1;
  else if (m1 != m2)
    order = m1 < m2 ? -1 : 1;
  else if (d1 != d2)
    order = d1 < d2 ? -1 : 1;
  return OrderHolds(order, operation) ? 1 : 0;
}

int32_t ConditionEvaluator::ResolveColumn(std::string_view name, std::string& out) {
  const std::vector<FLD_DESC>& columns = *row_.columns;
  const std::vector<std::string_view>& values = *row_.values;
  const std::vector<int32_t>& nulls = *row_.nulls;
  for (size_t c = 0; c < columns.size() && c < values.size(); ++c) {
    if (columns[c].Name() != name) continue;
    if (c < nulls.size() && nulls[c] == 1)
      out = "NULL";
    else
      out = values[c];
    return 1;
  }
  theLog.Bug(std::string(name).c_str(), "Could not find column or value", nullptr, 0);
  return 0;
}

int32_t ConditionEvaluator::InValueList(std::string_view value, std::string_view list, int32_t ignoreCase) {
  RuleMemo& memo = evaluating_ ? MemoFor(*evaluating_) : fallbackMemo_;
  return FindInList(value, memo.list.Split(list), ignoreCase != 0) ? 1 : 0;
}

int32_t ConditionEvaluator::IsKnownData(std::string_view value, int32_t kind) {
  // The validators answer as the pattern would, unless the owner lowered
  // the engine's limits (where the pattern's search can stop undecided).
  const KnownDataVerdict fast = knownDataFast_ ? MatchKnownData(kind, value) : KnownDataVerdict::kAskEngine;
  switch (fast) {
    case KnownDataVerdict::kYes:
      return 1;
    case KnownDataVerdict::kNo:
      return 0;
    case KnownDataVerdict::kAskEngine:
      break;
  }
  const char* pattern = KnownDataPattern(kind);
  if (!pattern) return 0;
  return MatchesRulePattern(value, pattern, nullptr) ? 1 : 0;
}

int32_t ConditionEvaluator::InValueLibrary(std::string_view value, int32_t listCode, int32_t ignoreCase) {
  const char* table = LibraryListTable(listCode);
  const char* column = LibraryListColumn(listCode);
  if (!table || !column || !*table || !*column) return 0;  // a code outside the list table
  if (listCode < 0 || listCode >= kLibraryLists) return 0;
  IndexedList& list = libraryLists_[listCode];
  if (!libraryLoaded_[listCode]) {
    libraryLoaded_[listCode] = true;
    std::vector<std::string> values;
    if (settings_.library) settings_.library->LoadList(table, column, "", values);
    list.Assign(std::move(values));
  }
  return list.Contains(value, ignoreCase != 0) ? 1 : 0;
}
