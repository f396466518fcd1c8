/*
 * Asks the ODBC driver manager for its data sources and drivers and returns them as sorted lists.
 * Each public call makes its own Environment, walks the entries with a first fetch followed by
 * SQL_FETCH_NEXT until a call does not succeed, and copies the names out of fixed buffers. The
 * handle is freed when the call returns, so no state is shared between calls.
 */
#include "common/odbc_catalog.h"

#include <sql.h>
#include <sqlext.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

namespace {

// An ODBC 3 environment handle, freed at the end of the scope.
class Environment {
 public:
  Environment() {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
      // A null handle is how callers learn of the failure, and it keeps the destructor from
      // freeing anything.
      env_ = nullptr;
      return;
    }
    // Without a version the driver manager refuses the catalog calls.
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  ~Environment() {
    if (env_ != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  // A copy would free the same handle a second time.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  SQLHENV get() const { return env_; }

 private:
  SQLHENV env_ = nullptr;
};

std::string Text(const SQLCHAR* buf, size_t size) {
  const char* p = reinterpret_cast<const char*>(buf);
  // The length is bounded by the buffer, so a text that fills it without a closing NUL is still
  // read within bounds.
  return std::string(p, strnlen(p, size));
}

bool NameLess(const std::string& a, const std::string& b) {
  const int c = strcasecmp(a.c_str(), b.c_str());
  // Names that differ only in case are ordered by their bytes, Sales before sales, so the order
  // does not depend on how the driver manager lists them.
  return c != 0 ? c < 0 : a < b;
}

void ListGroup(SQLHENV env, SQLUSMALLINT first, bool system, std::vector<OdbcDataSource>& out) {
  // Marks where this group starts, so that sorting it leaves the group already in the list alone.
  const size_t begin = out.size();
  SQLCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1];
  SQLCHAR description[1024];
  SQLUSMALLINT direction = first;
  for (;;) {
    SQLSMALLINT name_len = 0, description_len = 0;
    std::memset(name, 0, sizeof name);
    std::memset(description, 0, sizeof description);
    const SQLRETURN rc = SQLDataSources(env, direction, name, sizeof name, &name_len, description,
                                        sizeof description, &description_len);
    // The end of the list and an error both stop the loop, and the entries read so far are kept. A
    // shortened text counts as success and is used as it is.
    if (!SQL_SUCCEEDED(rc)) break;
    // After a first fetch for user or system sources, SQL_FETCH_NEXT stays within that group.
    direction = SQL_FETCH_NEXT;
    OdbcDataSource source;
    source.name = Text(name, sizeof name);
    source.description = Text(description, sizeof description);
    source.system = system;
    if (!source.name.empty()) out.push_back(std::move(source));
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
            [](const OdbcDataSource& a, const OdbcDataSource& b) { return NameLess(a.name, b.name); });
}

// The value of `key` among a driver's attributes ("key=value\0...\0\0").
std::string Attribute(const SQLCHAR* attributes, size_t size, const char* key) {
  const char* p = reinterpret_cast<const char*>(attributes);
  const char* end = p + size;
  const size_t key_len = std::strlen(key);
  while (p < end && *p != '\0') {
    const size_t len = strnlen(p, static_cast<size_t>(end - p));
    // The length test comes first so that p[key_len] lies inside this entry. For Description=Text
    // files, key_len is 11, p[11] is the equals sign and the remaining 10 bytes are the value. The
    // sign must follow at once, so a longer key with the same beginning does not match.
    if (len > key_len && p[key_len] == '=' && strncasecmp(p, key, key_len) == 0)
      return std::string(p + key_len + 1, len - key_len - 1);
    p += len + 1;
  }
  return std::string();
}

}  // namespace

std::vector<OdbcDataSource> ListDataSources() {
  std::vector<OdbcDataSource> out;
  Environment env;
  if (env.get() == nullptr) return out;
  ListGroup(env.get(), SQL_FETCH_FIRST_USER, false, out);
  ListGroup(env.get(), SQL_FETCH_FIRST_SYSTEM, true, out);
  return out;
}

std::vector<OdbcDriver> ListDrivers() {
  std::vector<OdbcDriver> out;
  Environment env;
  if (env.get() == nullptr) return out;
  SQLCHAR name[1024];
  // Attributes come as "key=value" texts, each ended by a NUL, the last by two.
  SQLCHAR attributes[8192];
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLSMALLINT name_len = 0, attributes_len = 0;
    std::memset(name, 0, sizeof name);
    // The buffer is zeroed and the call is told of two bytes less than its size, so two NULs
    // remain at the end for Attribute to stop at.
    std::memset(attributes, 0, sizeof attributes);
    const SQLRETURN rc = SQLDrivers(env.get(), direction, name, sizeof name, &name_len, attributes,
                                    sizeof attributes - 2, &attributes_len);
    if (!SQL_SUCCEEDED(rc)) break;
    direction = SQL_FETCH_NEXT;
    OdbcDriver driver;
    driver.name = Text(name, sizeof name);
    driver.description = Attribute(attributes, sizeof attributes, "Description");
    if (!driver.name.empty()) out.push_back(std::move(driver));
  }
  std::sort(out.begin(), out.end(),
            [](const OdbcDriver& a, const OdbcDriver& b) { return NameLess(a.name, b.name); });
  return out;
}
