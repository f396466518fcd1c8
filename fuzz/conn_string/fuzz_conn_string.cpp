// Fuzzes the readers of connection strings and table names, which see text
// from project files: no input may crash them, a stripped connection string
// never keeps a secret (conn_string.h says which), and quoting an identifier always splits back to the
// same name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/conn_info.h"
#include "common/conn_string.h"
#include "common/sql_identifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  const std::string stripped = connstr::StripPasswords(input);
  for (const connstr::Attribute& a : connstr::Parse(stripped))
    if (connstr::IsSecretKey(a.key) || a.malformed) std::abort();
  // No secret is left in any form (a pqopt option, a URL's password).
  if (!connstr::Passwords(stripped).empty()) std::abort();
  if (connstr::StripPasswords(stripped) != stripped) std::abort();
  ResolveDatabasePath(input, "/base");

  std::string owner, name;
  SplitQualifiedName(input, owner, name, true);
  SplitQualifiedName(input, owner, name, false);

  // The input as one name, and split in two as owner and name.
  for (const char* quote : {"\"", "`"}) {
    SplitQualifiedName(QuoteIdentifier(input, quote), owner, name, true);
    if (!owner.empty() || name != input) std::abort();
    const size_t half = input.size() / 2;
    const std::string a = input.substr(0, half), b = input.substr(half);
    if (a.empty() || b.empty()) continue;
    SplitQualifiedName(QuoteIdentifier(a, quote) + "." + QuoteIdentifier(b, quote), owner, name, true);
    if (owner != a || name != b) std::abort();
  }
  return 0;
}
