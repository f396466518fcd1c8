#include "engine/scan_records.h"

#include "reports/report_writer.h"

void ScanRecords::SetKeyColumns(std::string_view keys) {
  Op& op = ops_.emplace_back();
  op.kind = Kind::kKeys;
  op.text = arena_.size();
  op.lengths[0] = static_cast<uint32_t>(keys.size());
  arena_.append(keys);
}

void ScanRecords::SetRecordRule(uint32_t index) {
  Op& op = ops_.emplace_back();
  op.kind = Kind::kRule;
  op.number = index;
}

void ScanRecords::AddRecord(uint32_t row, std::string_view table, std::string_view column,
                            std::string_view value, std::string_view newValue,
                            std::string_view appliedRule, std::string_view where,
                            std::string_view keyValues, bool valueNull, bool newValueNull) {
  Op& op = ops_.emplace_back();
  op.kind = Kind::kRecord;
  op.number = row;
  op.valueNull = valueNull;
  op.newValueNull = newValueNull;
  op.text = arena_.size();
  const std::string_view parts[7] = {table, column, value, newValue, appliedRule, where, keyValues};
  for (int k = 0; k < 7; ++k) {
    op.lengths[k] = static_cast<uint32_t>(parts[k].size());
    arena_.append(parts[k]);
  }
  ++records_;
}

void ScanRecords::Replay(ReportWriter& writer, uint32_t rowOffset) const {
  for (const Op& op : ops_) {
    std::string_view parts[7];
    size_t at = op.text;
    for (int k = 0; k < 7; ++k) {
      parts[k] = std::string_view(arena_).substr(at, op.lengths[k]);
      at += op.lengths[k];
    }
    switch (op.kind) {
      case Kind::kKeys:
        writer.SetKeyColumns(parts[0]);
        break;
      case Kind::kRule:
        writer.SetRecordRule(op.number);
        break;
      case Kind::kRecord:
        writer.AddRecord(op.number + rowOffset, parts[0], parts[1], parts[2], parts[3], parts[4], parts[5],
                         parts[6], op.valueNull, op.newValueNull);
        break;
    }
  }
}

void ScanRecords::Clear() {
  ops_.clear();
  arena_.clear();
  records_ = 0;
}
