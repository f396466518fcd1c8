#pragma once
// ScanRecords: the report records of one scan, held back while the scans
// before it are still running on other workers, and handed to the run's
// report writer when the scan's turn comes. It keeps the calls a scan makes
// on a ReportWriter (SetKeyColumns, SetRecordRule, AddRecord), in their
// order, and Replay makes the same calls on the run's writer: the report is
// then byte for byte the one a single worker writes. The records stay
// unformatted until then, so their row numbers and the report's grouping
// are decided by the writer, as for records added directly.
//
// The texts are copied into one arena; about 60 bytes per record besides
// them. Not thread-safe: one worker fills it, the thread that replays it is
// ordered after that worker.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ReportWriter;

class ScanRecords {
 public:
  void SetKeyColumns(std::string_view keys);
  void SetRecordRule(uint32_t index);
  // As ReportWriter::AddRecord.
  void AddRecord(uint32_t row, std::string_view table, std::string_view column,
                 std::string_view value, std::string_view newValue, std::string_view appliedRule,
                 std::string_view where, std::string_view keyValues, bool valueNull,
                 bool newValueNull);
  // The records added (not the other calls).
  size_t RecordCount() const { return records_; }
  bool Empty() const { return ops_.empty(); }
  // Makes the kept calls on `writer`, in their order, each record's row
  // number raised by `rowOffset` (the rows of a table's ranges before this
  // one); the buffer stays.
  void Replay(ReportWriter& writer, uint32_t rowOffset = 0) const;
  void Clear();

 private:
  enum class Kind : uint8_t { kKeys, kRule, kRecord };
  struct Op {
    Kind kind = Kind::kRecord;
    bool valueNull = false;
    bool newValueNull = false;
    uint32_t number = 0;  // the row, or the rule index
    // The texts one after the other in arena_, from `text`: table, column,
    // value, new value, applied rule, where, key values (kKeys: the keys).
    size_t text = 0;
    uint32_t lengths[7] = {};
  };
  std::vector<Op> ops_;
  std::string arena_;
  size_t records_ = 0;
};
