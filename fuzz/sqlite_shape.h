#pragma once
// An oracle for the fuzz targets that place values into the user's SQL,
// independent of the lexer that places them: SQLite itself.
//
// A filled text is taken apart by sqlite3_prepare_v2, statement after
// statement, on an in-memory database with a small schema (tables T, L and
// v with the same untyped columns and no index, so that no optimisation
// depends on a constant's value and a name placed in quotes reads the same
// kind of table). Each statement's shape is the opcode sequence of its
// EXPLAIN program without the opcodes that load an operand (a constant,
// NULL, a parameter, a column or rowid), plus the number of those: a value
// placed in a quoted name may name another column, which loads in another
// place of the program. Two fills of one template, with a hostile value and
// with a harmless value of the same kind, must give the same shapes up to
// the first statement that either fill cannot prepare (where SQLite, and a
// session, would stop): same statements, same shapes, the same parameter
// counts, and, when neither stops, the same number of statements.
//
// Known false alarm: a hostile value that names a table with other columns
// (sqlite_master, a table-valued pragma) inside a quoted name.

#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzshape {

inline sqlite3* Database() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open_v2(":memory:", &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
      std::abort();
    const char* schema =
        "create table T (ID, A, B, N, OLD, NAME, v, x, y, z, \"5\");"
        "create table L (ID, A, B, N, OLD, NAME, v, x, y, z, \"5\");"
        "create table v (ID, A, B, N, OLD, NAME, v, x, y, z, \"5\");";
    if (sqlite3_exec(d, schema, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    return d;
  }();
  return db;
}

// One statement: its EXPLAIN opcodes without operand loads, the number of
// those, and its parameter count; `empty` for a piece that holds no
// statement.
struct Shape {
  bool empty = false;
  std::string opcodes;
  int operands = 0;
  int params = 0;
  bool operator==(const Shape& o) const {
    return empty == o.empty && opcodes == o.opcodes && operands == o.operands &&
           params == o.params;
  }
};

inline bool LoadsOperand(std::string_view op) {
  return op == "String8" || op == "String" || op == "Integer" || op == "Int64" || op == "Real" ||
         op == "Null" || op == "Blob" || op == "Variable" || op == "SoftNull" || op == "Column" ||
         op == "Rowid";
}

// The shapes of `sql`, statement by statement, up to the first one SQLite
// cannot prepare (`complete` false then).
inline std::vector<Shape> Shapes(const std::string& sql, bool& complete) {
  sqlite3* db = Database();
  std::vector<Shape> out;
  complete = false;
  const char* p = sql.c_str();
  const char* const end = p + sql.size();
  while (p < end) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, p, static_cast<int>(end - p), &st, &tail) != SQLITE_OK) return out;
    Shape shape;
    if (st == nullptr) {
      shape.empty = true;
    } else {
      shape.params = sqlite3_bind_parameter_count(st);
      sqlite3_finalize(st);
      const std::string explain = "EXPLAIN " + std::string(p, static_cast<size_t>(tail - p));
      sqlite3_stmt* ex = nullptr;
      if (sqlite3_prepare_v2(db, explain.c_str(), static_cast<int>(explain.size()), &ex, nullptr) !=
              SQLITE_OK ||
          ex == nullptr) {
        sqlite3_finalize(ex);
        return out;
      }
      while (sqlite3_step(ex) == SQLITE_ROW) {
        const char* op = reinterpret_cast<const char*>(sqlite3_column_text(ex, 1));
        const std::string_view name = op ? op : "";
        if (LoadsOperand(name)) {
          ++shape.operands;
        } else {
          shape.opcodes += name;
          shape.opcodes += ' ';
        }
      }
      sqlite3_finalize(ex);
    }
    out.push_back(std::move(shape));
    if (tail == nullptr || tail <= p) break;
    p = tail;
  }
  complete = true;
  return out;
}

// Aborts when the two fills differ in shape (see above).
inline void RequireSameShape(const std::string& hostile, const std::string& harmless) {
  bool hostile_complete = false, harmless_complete = false;
  const std::vector<Shape> a = Shapes(hostile, hostile_complete);
  const std::vector<Shape> b = Shapes(harmless, harmless_complete);
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i)
    if (!(a[i] == b[i])) std::abort();
  if (hostile_complete && harmless_complete && a.size() != b.size()) std::abort();
  // The hostile fill prepared statements beyond where the harmless one
  // stopped or ended: only an error may end the harmless fill there.
  if (a.size() > b.size() && harmless_complete) std::abort();
}

// A harmless value of the kind of `value`: a plain number keeps its form and
// which of its digits are zero (SQLite treats a constant 0 specially), any
// other text becomes "v" (a column and a table of that name exist).
inline std::string Harmless(std::string_view value, bool is_number) {
  if (!is_number) return "v";
  std::string out(value);
  for (char& c : out)
    if (c >= '1' && c <= '9') c = '1';
  return out;
}

}  // namespace fuzzshape
