/*
 * Turns a stored owner and name into quoted SQL identifiers, using the quote text taken at
 * construction, and classifies columns by handing their type code to sqltype.
 */
#include "common/db_object.h"

#include "common/db.h"
#include "common/sql_identifier.h"
#include "common/sql_types.h"

DBobj::DBobj(const CDB* session, std::string owner, std::string name)
    : owner_(std::move(owner)), name_(std::move(name)) {
  if (session != nullptr) quote_ = session->QuoteChar();
}

std::string DBobj::NameQ(int) const { return QuoteIdentifier(name_, quote_); }

// Each part is quoted by itself, so the joining dot stays outside the quotes as a separator.
std::string DBobj::NameFullQ(int, int) const {
  if (owner_.empty()) return NameQ();
  return QuoteIdentifier(owner_, quote_) + "." + QuoteIdentifier(name_, quote_);
}

int FLD_DESC::TypeWithQuotas() const { return sqltype::TypeWithQuotas(sqlType); }

int FLD_DESC::isBinaryBLOB() const { return sqltype::IsBinary(sqlType); }
