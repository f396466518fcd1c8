// bench_e2e_pg_copy DB TABLE: writes every row of TABLE of the SQLite file DB
// to standard output in the text form of PostgreSQL's COPY (tab between
// columns, \N for NULL, backslash escapes for backslash, tab, line feed and
// carriage return), so that psql's "\copy TABLE from stdin" loads the same
// rows into a server. Bytes that are not UTF-8 (the generator's encoding
// faults) become '?': a UTF-8 database refuses them, and psqlODBC fails on
// them in a database that takes any bytes.

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// The length of the UTF-8 sequence at `p` (of `n` bytes left), 0 when it is
// not one.
int Utf8Length(const unsigned char* p, int n) {
  const unsigned char c = p[0];
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || len > n) return 0;
  for (int i = 1; i < len; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  if (len == 2 && c < 0xC2) return 0;
  return len;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_e2e_pg_copy DB TABLE\n");
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bench_e2e_pg_copy: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  std::string quoted = "\"";
  for (const char* p = argv[2]; *p != '\0'; ++p) quoted += *p == '"' ? std::string("\"\"") : std::string(1, *p);
  quoted += '"';
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, ("select * from " + quoted).c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bench_e2e_pg_copy: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  const int columns = sqlite3_column_count(st);
  std::string line;
  while (sqlite3_step(st) == SQLITE_ROW) {
    line.clear();
    for (int c = 0; c < columns; ++c) {
      if (c > 0) line += '\t';
      if (sqlite3_column_type(st, c) == SQLITE_NULL) {
        line += "\\N";
        continue;
      }
      const unsigned char* text = sqlite3_column_text(st, c);
      const int n = sqlite3_column_bytes(st, c);
      for (int i = 0; i < n; ++i) {
        const int len = Utf8Length(text + i, n - i);
        if (len == 0) {
          line += '?';
          continue;
        }
        if (len > 1) {
          line.append(reinterpret_cast<const char*>(text + i), static_cast<size_t>(len));
          i += len - 1;
          continue;
        }
        switch (text[i]) {
          case '\\': line += "\\\\"; break;
          case '\t': line += "\\t"; break;
          case '\n': line += "\\n"; break;
          case '\r': line += "\\r"; break;
          default: line += static_cast<char>(text[i]);
        }
      }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
