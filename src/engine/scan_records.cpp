/*
 * Turns a scan's report calls into a compact list of operations that can be played into a writer
 * later. Texts become pool indices, and the values of a record become lengths and an offset into
 * one growing string. Replay walks the operations first and the counted surplus second, reading
 * without changing anything, so only Clear empties the buffer.
 */
#include "engine/scan_records.h"

#include "reports/report_writer.h"

uint32_t ScanRecords::Pool(std::string_view text, uint32_t& last) {
  // Each caller passes its own last id, so a repeated text costs one comparison and no hashing;
  // UINT32_MAX fails the bounds test.
  if (last < pool_.size() && pool_[last] == text) return last;
  auto found = poolIndex_.find(text);
  if (found != poolIndex_.end()) return last = found->second;
  pool_.emplace_back(text);
  const uint32_t id = static_cast<uint32_t>(pool_.size() - 1);
  // The key must view the pooled copy, since the caller's text may not outlive the call.
  poolIndex_.emplace(std::string_view(pool_.back()), id);
  return last = id;
}

void ScanRecords::SetKeyColumns(std::string_view keys) {
  const uint32_t id = Pool(keys, lastKeys_);
  // Equal texts share one id, so comparing ids is enough.
  if (id == keys_) return;
  Op& op = ops_.emplace_back();
  op.kind = Kind::kKeys;
  op.number = id;
  keys_ = id;
}

void ScanRecords::SetRecordRule(uint32_t index) {
  if (index == rule_) return;
  Op& op = ops_.emplace_back();
  op.kind = Kind::kRule;
  op.number = index;
  rule_ = index;
}

void ScanRecords::AddRecord(uint32_t row, std::string_view table, std::string_view column,
                            std::string_view value, std::string_view newValue,
                            std::string_view appliedRule, std::string_view where,
                            std::string_view keyValues, bool valueNull, bool newValueNull) {
  const uint32_t tableId = Pool(table, lastTable_);
  const uint32_t columnId = Pool(column, lastColumn_);
  const uint32_t ruleId = Pool(appliedRule, lastRule_);
  const uint32_t whereId = Pool(where, lastWhere_);
  ++records_;
  // Past the listed limit only the count matters.
  if (limit_ > 0 && ++counts_[{rule_, keys_}] > limit_) {
    // With a limit of 2, the third record of a rule and key set lands here and takes no arena
    // space.
    ++counted_[{rule_, keys_, tableId, columnId, ruleId, whereId}];
    return;
  }
  Op& op = ops_.emplace_back();
  op.kind = Kind::kRecord;
  op.number = row;
  op.valueNull = valueNull;
  op.newValueNull = newValueNull;
  op.table = tableId;
  op.column = columnId;
  op.rule = ruleId;
  op.where = whereId;
  // An offset stays valid when the arena reallocates. At offset 10, key "7", value "ab" and new
  // value "xyz" start at 10, 11 and 13.
  op.text = arena_.size();
  op.keyLen = static_cast<uint32_t>(keyValues.size());
  op.valueLen = static_cast<uint32_t>(value.size());
  op.newLen = static_cast<uint32_t>(newValue.size());
  arena_.append(keyValues);
  arena_.append(value);
  arena_.append(newValue);
}

void ScanRecords::Replay(ReportWriter& writer, uint32_t rowOffset) const {
  const std::string_view arena(arena_);
  for (const Op& op : ops_) {
    switch (op.kind) {
      case Kind::kKeys:
        writer.SetKeyColumns(pool_[op.number]);
        break;
      case Kind::kRule:
        writer.SetRecordRule(op.number);
        break;
      case Kind::kRecord: {
        const size_t at = static_cast<size_t>(op.text);
        writer.AddRecord(op.number + rowOffset, pool_[op.table], pool_[op.column],
                         arena.substr(at + op.keyLen, op.valueLen),
                         arena.substr(at + op.keyLen + op.valueLen, op.newLen), pool_[op.rule],
                         pool_[op.where], arena.substr(at, op.keyLen), op.valueNull,
                         op.newValueNull);
        break;
      }
    }
  }
  for (const auto& [key, count] : counted_) {
    // UINT32_MAX means no key columns were set, and is no pool index.
    if (key[1] != UINT32_MAX) writer.SetKeyColumns(pool_[key[1]]);
    writer.SetRecordRule(key[0]);
    for (int64_t k = 0; k < count; ++k)
      writer.AddRecord(rowOffset, pool_[key[2]], pool_[key[3]], "", "", pool_[key[4]],
                       pool_[key[5]], "", false, false);
  }
}

void ScanRecords::Clear() {
  ops_ = std::vector<Op>();
  arena_ = std::string();
  poolIndex_.clear();
  pool_.clear();
  lastTable_ = lastColumn_ = lastRule_ = lastWhere_ = lastKeys_ = UINT32_MAX;
  records_ = 0;
  // Pool ids restart at 0, so a stale keys_ could swallow the next SetKeyColumns.
  rule_ = keys_ = UINT32_MAX;
  counts_.clear();
  counted_.clear();
}
