// The decoder of COPY's text format (see the header for the format). The
// plain bytes between escapes are appended in runs, so a row without
// escapes costs one scan and one copy per field.

#include "common/pg_copy_row.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void PgCopyRow::SetColumns(size_t columns) {
  begin_.assign(columns, 0);
  length_.assign(columns, -1);
}

PgCopyRow::Status PgCopyRow::Decode(const char* data, size_t size) {
  if (size > 0 && data[size - 1] == '\n') --size;
  const size_t ncol = length_.size();
  text_.clear();
  if (text_.capacity() < size) text_.reserve(size);
  size_t col = 0;
  size_t i = 0;
  // Field by field: "\N" alone is NULL, anything else text with backslash
  // escapes.
  for (;;) {
    if (col >= ncol) return Status::kTooManyFields;
    const int64_t start = static_cast<int64_t>(text_.size());
    bool null = false;
    if (i + 2 <= size && data[i] == '\\' && data[i + 1] == 'N' && (i + 2 == size || data[i + 2] == '\t')) {
      null = true;
      i += 2;
    } else {
      while (i < size && data[i] != '\t') {
        const char* from = data + i;
        size_t run = 0;
        while (i + run < size && from[run] != '\t' && from[run] != '\\') ++run;
        text_.append(from, run);
        i += run;
        if (i >= size || data[i] != '\\') continue;
        ++i;
        if (i >= size) return Status::kDanglingBackslash;
        const char c = data[i++];
        switch (c) {
          case 'b': text_ += '\b'; break;
          case 'f': text_ += '\f'; break;
          case 'n': text_ += '\n'; break;
          case 'r': text_ += '\r'; break;
          case 't': text_ += '\t'; break;
          case 'v': text_ += '\v'; break;
          case 'x': {
            int v = 0, digits = 0;
            while (digits < 2 && i < size && HexDigit(data[i]) >= 0) v = v * 16 + HexDigit(data[i++]), ++digits;
            if (digits == 0) text_ += 'x';
            else text_ += static_cast<char>(v);
            break;
          }
          default:
            if (c >= '0' && c <= '7') {
              int v = c - '0', digits = 1;
              while (digits < 3 && i < size && data[i] >= '0' && data[i] <= '7') v = v * 8 + (data[i++] - '0'), ++digits;
              text_ += static_cast<char>(v);
            } else {
              text_ += c;
            }
        }
      }
    }
    begin_[col] = start;
    length_[col] = null ? -1 : static_cast<int64_t>(text_.size()) - start;
    ++col;
    if (i >= size) break;
    ++i;  // the tab
  }
  return col == ncol ? Status::kOk : Status::kTooFewFields;
}
