#include "app/unique_key_choice.h"

#include <algorithm>

#include "common/db.h"

namespace {

bool IsOpeningQuote(char c) { return c == '"' || c == '[' || c == '`'; }
bool IsClosingQuote(char c) { return c == '"' || c == ']' || c == '`'; }

// A name part the session could not unquote (an unclosed quote, a quote in
// the middle) may still carry quote marks at its ends.
std::string StripStrayQuotes(std::string name) {
  size_t begin = 0;
  while (begin < name.size() && IsOpeningQuote(name[begin])) ++begin;
  size_t end = name.size();
  while (end > begin && IsClosingQuote(name[end - 1])) --end;
  return name.substr(begin, end - begin);
}

}  // namespace

UniqueKeyChoice::UniqueKeyChoice(CDB* session, const std::string& table,
                                 const std::vector<std::string>& keys) {
  if (session == nullptr || session->Connected == 0) {
    problem_ = unique_key_text::kNoConnection;
  } else {
    std::string owner, name, raw_owner, raw_name;
    session->PrepareOwner(owner, name, session->Owner(), table, 1);
    session->PrepareOwner(raw_owner, raw_name, session->Owner(), table, 0);
    // Unquoting changed nothing: whatever quote marks are left are stray.
    if (name == raw_name) name = StripStrayQuotes(name);
    if (name.empty()) {
      problem_ = unique_key_text::kNoTable;
    } else {
      // The parts go back quoted, so a dot inside a name stays part of it.
      const std::string full = DBobj(session, owner, name).NameFullQ(0, 0);
      std::vector<FLD_DESC> columns;
      if (!CDB::isOK(session->GetColumns(columns, full, owner)))
        problem_ = unique_key_text::kListingFailed + session->LastError;
      else if (columns.empty())
        problem_ = unique_key_text::kTableNotFound + table + ".";
      for (const FLD_DESC& c : columns) items_.push_back({c.Name(), true, false});
    }
  }
  // Exact, case-sensitive comparison: an entry in another case is no column.
  for (const std::string& key : keys) {
    auto same = [&](const Item& item) { return item.name == key; };
    auto it = std::find_if(items_.begin(), items_.end(), same);
    if (it != items_.end()) {
      it->selected = true;
    } else {
      items_.push_back({key, false, true});
    }
  }
}

std::string UniqueKeyChoice::ItemText(size_t index) const {
  const Item& item = items_[index];
  return item.column ? item.name : item.name + unique_key_text::kNotListedMark;
}

void UniqueKeyChoice::SetSelected(size_t index, bool selected) {
  if (index < items_.size()) items_[index].selected = selected;
}

std::vector<std::string> UniqueKeyChoice::ChosenKeys() const {
  std::vector<std::string> keys;
  for (const Item& item : items_)
    if (item.selected) keys.push_back(item.name);
  return keys;
}
