#include "support/mariadb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_env.h"

namespace testmy {
namespace {

std::string Dir() { return testenv::BinaryDir() + "/mariadb"; }

// Writes `sql` to a file of its own and returns its path.
std::string SqlFile(const std::string& sql) {
  static std::atomic<int> counter{0};
  const std::string file =
      Dir() + "/input-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".sql";
  std::ofstream out(file);
  out << sql;
  return file;
}

// The client command for `database`, reading `file`. Databases named by the
// tests are plain words.
std::string Command(const std::string& database, const std::string& file, const char* options) {
  return "sh '" + Dir() + "/mariadb' " + options + " --database='" + database + "' < '" + file + "'";
}

}  // namespace

std::string ConnectionString() {
  const std::string conn = testenv::FixtureText(Dir() + "/conn");
  if (conn.empty())
    ADD_FAILURE() << "the MariaDB fixture is not running: run the tests through ctest "
                     "(the mariadb_start test starts it)";
  return conn;
}

std::string ConnectionStringFor(const std::string& database) {
  std::string conn = ConnectionString();
  const std::string veldra = "Database=veldra;";
  const size_t at = conn.find(veldra);
  if (conn.empty() || at == std::string::npos) {
    ADD_FAILURE() << "the fixture's connection string names no database veldra";
    return "";
  }
  conn.replace(at, veldra.size(), "Database=" + database + ";");
  return conn;
}

int Sql(const std::string& sql, const std::string& database) {
  const std::string file = SqlFile(sql);
  const std::string cmd = Command(database, file, "") + " >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  std::remove(file.c_str());
  return rc;
}

std::string SqlOutput(const std::string& sql, const std::string& database) {
  const std::string file = SqlFile(sql);
  const std::string cmd = Command(database, file, "--batch --skip-column-names --raw") + " 2>&1";
  std::string output;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    ::pclose(p);
  }
  std::remove(file.c_str());
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

}  // namespace testmy
