// Condition evaluation: the decision of every check type on one value of the
// current row, comparison by SQL type class, dates, `like`, operands that
// reference columns or hold formulas, value lists, the built-in patterns and
// the value library.

#include <cstdio>

#include "common/log.h"
#include "common/ui_services.h"
#include "engine/runner.h"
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
  // The search resumes in the template after each macro, so inserted text is not scanned again and
  // a value that itself holds "%VALUE%" cannot loop. "a%VALUE%b" with the value "x" gives "axb"; a
  // template without the macro is copied unchanged.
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

// Runs the view overload and copies back only when the view came to point elsewhere, as it does
// for a NULL read as text, so an ordinary value costs no copy.
int32_t Runner::CheckCondition(std::string& value, int32_t isNull, const Rule& rule,
                               int32_t typeCode) {
  std::string_view view = value;
  const int32_t result = CheckCondition(view, isNull, rule, typeCode);
  if (view.data() != value.data() || view.size() != value.size()) value.assign(view);
  return result;
}

// Returns 1, 0 or kUndecided. The caller's view may be replaced by the text "NULL", which then
// outlives the call because it is a constant.
int32_t Runner::CheckCondition(std::string_view& value, int32_t isNull, const Rule& rule,
                               int32_t typeCode) {
  compared = 0;
  // From here on such a NULL is ordinary text: it can equal "NULL" or match a pattern, while the
  // is-null and is-empty checks both give 0 for it.
  if (isNull && nullIsNull) {
    value = kNullText;
    isNull = 0;
  }
  // The helpers below find the rule's memo through evaluating_, and ReportUnresolved keys its
  // messages by it. The previous pointer is put back at the end, so an evaluation nested in
  // another leaves the outer one intact.
  const Rule* outer = evaluating_;
  evaluating_ = &rule;
  // Set by a pattern search of this condition that stopped at a limit.
  const bool outerUndecided = undecided_;
  undecided_ = false;
  const bool ignore_case = rule.IgnoreCase != 0;
  int32_t result = 0;
  if (isNull) {
    // Every other check gives 0 on a NULL, but `not` is still applied afterwards: a negated
    // comparison with 5 therefore holds for a NULL cell.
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
        // Both ends are inclusive: 10 lies in 1 to 10. Slots 0 and 1 keep the two bounds apart in
        // their prepared form, and the upper bound is not evaluated once the lower one fails.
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

void Runner::ReportUnresolved(std::string_view name) {
  // Shown once per rule and run: once per row would take a click per row of
  // the table. ResolveColumn has logged it already.
  if (!host_.ui) return;
  // The key joins the rule with the name, so two rules that miss the same column each show their
  // own message.
  auto key = std::make_pair(evaluating_, std::string(name));
  if (!unresolvedShown_.insert(std::move(key)).second) return;
  std::string text = "Could not resolve referenece to column: ";
  text.append(name);
  host_.ui->Message(text, "Error", MsgIcon::kError, MsgButtons::kOk);
}

int32_t Runner::CompareValues(std::string_view value, int32_t operation,
                              std::string_view operand, int32_t typeCode, int32_t ignoreCase) {
  return CompareOperand(value, operation, operand, typeCode, ignoreCase, -1);
}

// Works out the operand's text for this row, then hands over to CompareResolved. Column and
// formula results pass no prepared operand, because their text can change from row to row; only
// text written in the rule uses the slot.
int32_t Runner::CompareOperand(std::string_view value, int32_t operation, std::string_view operand,
                               int32_t typeCode, int32_t ignoreCase, int slot) {
  // An operand of more than three characters may reference a column or hold
  // a formula; anything else is compared as written (without a copy).
  if (operand.size() > 3) {
    if (operand[0] == '@' && operand[1] == '\'') {
      // Drops the two leading characters and the closing one: "@'id'" has 5 characters, so 2 are
      // taken from position 2, giving "id".
      const std::string_view name = operand.substr(2, operand.size() - 3);
      // ResolveColumn leaves its output alone when it finds nothing, so preloading makes an
      // unresolved reference compare as its own text instead of as the previous row's operand.
      operand_.assign(operand);
      if (ResolveColumn(name, operand_))
        comparisonValue = operand_;
      else
        ReportUnresolved(name);
      compared = 1;
      return CompareResolved(value, operation, operand_, typeCode, ignoreCase);
    }
    if (operand[0] == '$' && operand[1] == '$') {
      // Skips "$$" with the character after it, and the last character: "$$(a+b)" has 7, so 3 are
      // taken from position 3, giving "a+b". The size test above keeps the subtraction from
      // wrapping below zero.
      operand_ = Evaluator().Evaluate(operand.substr(3, operand.size() - 4));
      // An error is recorded unless the current failure already is, and the comparison still goes
      // ahead with whatever the evaluator returned.
      if (Evaluator().ErrorCode() != 0 && !CurrentFailureRecorded())
        RecordCurrentFailure(RuleFailureCause::kFormula,
                             std::to_string(Evaluator().ErrorCode()) + ": " + Evaluator().ErrorText());
      comparisonValue = operand_;
      compared = 1;
      return CompareResolved(value, operation, operand_, typeCode, ignoreCase);
    }
  }
  // Written in the rule: the same text on every row, read once.
  return CompareResolved(value, operation, operand, typeCode, ignoreCase, RuleOperand(slot));
}

int32_t Runner::CompareResolved(std::string_view value, int32_t operation,
                                std::string_view operand, int32_t typeCode, int32_t ignoreCase,
                                PreparedOperand* prepared) {
  const TypeClass cls = TypeClassOf(typeCode);
  // Dates branch off before the `like` test, so every operator on a date column, `like` included,
  // is answered by CompareDates.
  if (cls == TypeClass::kDate) return CompareDates(value, operation, operand, prepared);
  if (operation == kOpLike) {
    if (cls != TypeClass::kText) return 0;
    // Only an operand written in the rule may use the rule's own compiled pattern, and once that
    // is ready the translation is skipped. An operand from a column or formula leaves this null
    // and is matched by its translated text.
    CompiledPattern* own = prepared ? RulePattern() : nullptr;
    if (own != nullptr && own->Ready()) return Matches(value, *own, nullptr) ? 1 : 0;
    PlannedRule::Memo& memo = evaluating_ ? MemoFor(*evaluating_) : fallbackMemo_;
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
  // Text ends up here, and so do reals whose operand was not prepared. This is the one branch that
  // passes ignoreCase on.
  return CompareInClass(cls, value, operation, operand, ignoreCase != 0) ? 1 : 0;
}

int64_t Runner::CellInteger(std::string_view value) const {
  // The cached number is recognised by address and length, not by content, so cellText_ and
  // cellInteger_ must be updated together. Any other view, even one with equal text, is parsed
  // afresh.
  if (cellInteger_ != nullptr && value.data() == cellText_.data() && value.size() == cellText_.size())
    return *cellInteger_;
  return ReadInteger(value);
}

int32_t Runner::CompareDates(std::string_view value, int32_t operation,
                             std::string_view operand) {
  return CompareDates(value, operation, operand, nullptr);
}

int32_t Runner::CompareDates(std::string_view value, int32_t operation, std::string_view operand,
                             PreparedOperand* prepared) {
  int32_t d1 = 0, m1 = 0, y1 = 0, d2 = 0, m2 = 0, y2 = 0;
  DateScanLowLevel(value, d1, m1, y1, 0, dateFormat, 1934, 2033);
  if (prepared != nullptr)
    prepared->Date(operand, dateFormat, d2, m2, y2);
  else
    DateScanLowLevel(operand, d2, m2, y2, 0, dateFormat, 1934, 2033);
  // Year decides first, then month, then day: 31 December 2020 against 1 January 2021 gives -1 on
  // the year alone. A time of day plays no part.
  int order = 0;
  if (y1 != y2)
    order = y1 < y2 ? -1 : 1;
  else if (m1 != m2)
    order = m1 < m2 ? -1 : 1;
  else if (d1 != d2)
    order = d1 < d2 ? -1 : 1;
  return OrderHolds(order, operation) ? 1 : 0;
}

std::string Runner::LikeToRegExp(std::string_view pattern) {
  std::string out;
  LikeToRegExpInto(pattern, out);
  return out;
}

// Takes the first column whose name matches exactly. A NULL reads as "NULL" here whatever
// nullIsNull says, and `out` stays untouched when 0 is returned, which CompareOperand relies on.
int32_t Runner::ResolveColumn(std::string_view name, std::string& out) {
  for (size_t c = 0; c < columns.size() && c < rowValues.size(); ++c) {
    if (columns[c].Name() != name) continue;
    if (c < rowNull.size() && rowNull[c] == 1)
      out = "NULL";
    else
      out = rowValues[c];
    return 1;
  }
  theLog.Bug(std::string(name).c_str(), "Could not find column or value", nullptr, 0);
  return 0;
}

int32_t Runner::InValueList(std::string_view value, std::string_view list, int32_t ignoreCase) {
  // Outside CheckCondition no rule is being evaluated, so the split list is then held in the
  // shared fallback memo.
  PlannedRule::Memo& memo = evaluating_ ? MemoFor(*evaluating_) : fallbackMemo_;
  return ::FindInList(value, memo.list.Split(list), ignoreCase != 0) ? 1 : 0;
}

int32_t Runner::FindInList(std::string_view value, const std::vector<std::string>& list,
                           int32_t ignoreCase) {
  return ::FindInList(value, list, ignoreCase != 0) ? 1 : 0;
}

int32_t Runner::IsKnownData(std::string_view value, int32_t kind) {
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
  // A kind without a pattern counts as no match, so a negated rule of that kind holds for every
  // value that is not NULL.
  if (!pattern) return 0;
  return MatchesRulePattern(value, pattern, nullptr) ? 1 : 0;
}

int32_t Runner::InValueLibrary(std::string_view value, int32_t listCode, int32_t ignoreCase) {
  const char* table = LibraryListTable(listCode);
  const char* column = LibraryListColumn(listCode);
  if (!table || !column || !*table || !*column) return 0;  // a code outside the list table
  // The code indexes both library arrays below, so it must lie within 0 to kLibraryLists - 1
  // whatever the name lookups returned.
  if (listCode < 0 || listCode >= kLibraryLists) return 0;
  IndexedList& list = libraryLists_[listCode];
  if (!libraryLoaded_[listCode]) {
    // Set before loading, so a list that comes back empty, or a missing library, is not tried
    // again for each row; lookups then search the empty list.
    libraryLoaded_[listCode] = true;
    std::vector<std::string> values;
    if (library_) library_->LoadList(table, column, "", values);
    list.Assign(std::move(values));
  }
  return list.Contains(value, ignoreCase != 0) ? 1 : 0;
}
