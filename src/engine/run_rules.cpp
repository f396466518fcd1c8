/*
 * Walks the rule collection in order to find a run's distinct scans, the rules belonging to each
 * and where their columns lie in a result. Scans yields the table and filter pairs that ScanRules
 * and Place take to select the rules again, so they must count rule numbers alike.
 */
#include "engine/run_rules.h"

#include "engine/run_outcome.h"

void RunRules::Scans(std::vector<std::string>& tables, std::vector<std::string>& wheres,
                     std::vector<RuleResult>* results) const {
  tables.clear();
  wheres.clear();
  if (!rules_) return;
  int32_t number = 0;
  for (const Rule& r : rules_->Rules()) {
    if (r.isVeldra != kind_) continue;
    // Counted before TakesPart, so a disabled rule keeps its number: with the second of three
    // disabled, the third is still 2 here and 3 in its result.
    const int32_t this_number = number++;
    if (!TakesPart(r, this_number)) continue;
    // Comes before the search for a known scan, so rules sharing a scan each get an entry.
    if (results) {
      RuleResult& result = results->emplace_back();
      result.number = this_number + 1;
      result.check = r.colCheck;
      result.table = r.table;
      result.column = r.column;
      result.description = r.note.empty() ? r.Describe() : r.note;
      result.firstWrongValues.reserve(RuleResult::kFirstWrongValues);
    }
    bool known = false;
    for (size_t t = 0; t < tables.size(); ++t)
      if (tables[t] == r.table && wheres[t] == r.where) {
        known = true;
        break;
      }
    if (known) continue;
    tables.push_back(r.table);
    wheres.push_back(r.where);
  }
}

std::vector<const Rule*> RunRules::ScanRules(const std::string& table, const std::string& where) const {
  std::vector<const Rule*> out;
  ForEachScanRule(table, where, [&out](const Rule& r, int32_t) { out.push_back(&r); });
  return out;
}

std::vector<RunRules::Placed> RunRules::Place(const std::string& table, const std::string& where,
                                              const std::vector<std::string>& columns) const {
  std::vector<Placed> out;
  if (!rules_) return out;
  int32_t number = 0;
  const std::vector<Rule>& rules = rules_->Rules();
  for (size_t i = 0; i < rules.size(); ++i) {
    const Rule& r = rules[i];
    if (r.isVeldra != kind_) continue;
    const int32_t this_number = number++;
    if (!TakesPart(r, this_number) || r.table != table || r.where != where) continue;
    // A rule whose column is not found is still returned, with column left at -1.
    Placed& p = out.emplace_back();
    // This index counts rules of both kinds, unlike number.
    p.ruleIndex = i;
    p.number = this_number;
    p.rule = &r;
    for (size_t c = 0; c < columns.size(); ++c)
      if (columns[c] == r.column) {
        p.column = static_cast<int32_t>(c);
        break;
      }
  }
  return out;
}
