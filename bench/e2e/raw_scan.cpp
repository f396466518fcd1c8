// bench_e2e_raw_scan DB TABLE: reads every column of every row of TABLE as
// text through the SQLite API (opened without a mutex, as the program opens
// a database), as fast as that goes, and prints the rows,
// the seconds and a checksum of the bytes read (so nothing is optimized
// away):
//   rows=1000000 seconds=2.61 bytes=123456789 checksum=...

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_e2e_raw_scan DB TABLE\n");
    return 2;
  }
  sqlite3* db = nullptr;
  // Opened the way the program opens a database: no mutex (one thread).
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bench_e2e_raw_scan: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  // The table name is quoted as an identifier, an embedded quote doubled.
  std::string table = argv[2];
  std::string quoted = "\"";
  for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  quoted += '"';
  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, ("select * from " + quoted).c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bench_e2e_raw_scan: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  const int columns = sqlite3_column_count(st);
  uint64_t rows = 0, bytes = 0, checksum = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < columns; ++c) {
      const unsigned char* text = sqlite3_column_text(st, c);
      const int n = sqlite3_column_bytes(st, c);
      if (text != nullptr && n > 0) checksum = checksum * 31 + text[0] + text[n - 1];
      bytes += static_cast<uint64_t>(n);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("rows=%llu seconds=%.3f bytes=%llu checksum=%llu\n",
              static_cast<unsigned long long>(rows), seconds,
              static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(checksum));
  return 0;
}
