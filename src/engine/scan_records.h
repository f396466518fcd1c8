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
// The texts a scan repeats on every record (table, column, filter, applied
// rule) are kept once; the values and key values of each record in one
// arena, about 48 bytes per record besides them. With a listed limit
// (SetListedLimit: the writer's HTML groups list at most that many records
// of one rule and key set) a record past the limit within this buffer is
// only counted, per rule, key set and texts, and replayed after the others:
// the writer only counts such a record (whatever came before it, the group
// of its rule and key set has its limit listed already, and it is never its
// group's first), so its texts and its place among the others are never
// written. (Only the writer's look at its first records, Record(i), could
// tell.) A SetRecordRule or SetKeyColumns that changes nothing is not kept.
//
// Not thread-safe: one worker fills it, the thread that replays it is
// ordered after that worker.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class ReportWriter;

class ScanRecords {
 public:
  // 0 (the default) keeps every record whole.
  void SetListedLimit(int64_t limit) { limit_ = limit > 0 ? limit : 0; }

  void SetKeyColumns(std::string_view keys);
  void SetRecordRule(uint32_t index);
  // As ReportWriter::AddRecord.
  void AddRecord(uint32_t row, std::string_view table, std::string_view column,
                 std::string_view value, std::string_view newValue, std::string_view appliedRule,
                 std::string_view where, std::string_view keyValues, bool valueNull,
                 bool newValueNull);
  // The records added (not the other calls).
  size_t RecordCount() const { return records_; }
  // About the bytes the buffer holds for its records (not its pooled texts).
  size_t HeldBytes() const { return ops_.capacity() * sizeof(Op) + arena_.capacity(); }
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
    uint32_t number = 0;  // the row, or the rule index; kKeys: the pooled keys
    // Pooled texts: table, column, applied rule, where.
    uint32_t table = 0, column = 0, rule = 0, where = 0;
    // Key values, value and new value one after the other in arena_.
    uint32_t keyLen = 0, valueLen = 0, newLen = 0;
    uint64_t text = 0;
  };
  uint32_t Pool(std::string_view text, uint32_t& last);

  std::vector<Op> ops_;
  std::string arena_;
  std::deque<std::string> pool_;  // stable addresses for the index's keys
  std::unordered_map<std::string_view, uint32_t> poolIndex_;
  uint32_t lastTable_ = UINT32_MAX, lastColumn_ = UINT32_MAX, lastRule_ = UINT32_MAX,
           lastWhere_ = UINT32_MAX, lastKeys_ = UINT32_MAX;
  size_t records_ = 0;
  int64_t limit_ = 0;
  // The records of each (rule index, keys) so far, under a listed limit.
  uint32_t rule_ = UINT32_MAX, keys_ = UINT32_MAX;
  std::map<std::pair<uint32_t, uint32_t>, int64_t> counts_;
  // The records past the limit: by rule index, keys, table, column, applied
  // rule and where, how many.
  std::map<std::array<uint32_t, 6>, int64_t> counted_;
};
