#pragma once
// Named database objects as the sessions report them: DBobj (an owner and a
// name, quoted the way the session's database quotes identifiers), FLD_DESC
// (a result column), PK_DESC (a primary-key column) and TABLE_DESC (a table or
// view).
//
// A DBobj copies the session's quote character when it is made and keeps no
// pointer to the session, so descriptors stay valid (and copyable) after the
// session that made them is gone.

#include <cstdint>
#include <string>

class CDB;

class DBobj {
 public:
  // An object quoted with '"'.
  DBobj() = default;
  // An object of `session`'s database (may be null: quoted with '"').
  DBobj(const CDB* session, std::string owner, std::string name);

  // The plain name and owner, as the database spells them.
  const std::string& Name() const { return name_; }
  const std::string& Owner() const { return owner_; }

  // The name quoted: "Order Lines", "a""b". The argument is 0.
  std::string NameQ(int unused = 0) const;
  // The owner-qualified quoted name, "sales"."orders", or the quoted name
  // alone when the owner is empty. The arguments are 0, 0.
  std::string NameFullQ(int unused1 = 0, int unused2 = 0) const;

  void SetName(std::string name) { name_ = std::move(name); }
  void SetOwner(std::string owner) { owner_ = std::move(owner); }
  const std::string& QuoteChar() const { return quote_; }

 private:
  std::string owner_;
  std::string name_;
  std::string quote_ = "\"";
};

// One result column.
struct FLD_DESC : DBobj {
  using DBobj::DBobj;

  int32_t sqlType = 0;   // ODBC 2 code (common/sql_types.h)
  int64_t size = 0;      // the driver's column size; 0 when unknown (SQLite)
  int32_t decimals = 0;  // digits after the point; 0 when unknown
  int32_t nullable = 2;  // 0 no, 1 yes, 2 unknown
  std::string typeName;  // the database's own type name ("varchar", "TEXT"), may be empty

  // Non-zero when a literal for this column is written in quotes.
  int TypeWithQuotas() const;
  // Non-zero for binary columns (types -2, -3, -4).
  int isBinaryBLOB() const;
};

// One primary-key column. The DBobj's name is the column's name and its owner
// the table's owner as asked.
struct PK_DESC : DBobj {
  using DBobj::DBobj;
  int32_t keySeq = 0;  // position in the key, from 1
  std::string table;   // the table's plain name
  std::string pkName;  // the key constraint's name, may be empty
};

// One table or view.
struct TABLE_DESC : DBobj {
  using DBobj::DBobj;
  int32_t kind = 0;  // 0 table, 1 view
};
