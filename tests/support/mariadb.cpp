/*
 * Reaches the MariaDB fixture in two ways: through connection strings read from a file under the
 * build tree, and through SQL run by the client script in the same folder. Both SQL functions
 * write the statement to a temporary file, feed it to the client as standard input through the
 * shell and then remove the file.
 */
#include "support/mariadb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/test_env.h"

namespace testmy {
namespace {

std::string Dir() { return testenv::BinaryDir() + "/mariadb"; }

// The client command for `database`, reading `file`. Databases named by the
// tests are plain words.
std::string Command(const std::string& database, const std::string& file, const char* options) {
  // The options stay unquoted so that the shell splits them into separate arguments; the quoted
  // parts must hold no single quote.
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
  // The closing semicolon keeps a longer name such as veldra_escapes from matching.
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
  const std::string file = testenv::WriteInputFile(Dir(), sql);
  const std::string cmd = Command(database, file, "") + " >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  std::remove(file.c_str());
  return rc;
}

std::string SqlOutput(const std::string& sql, const std::string& database) {
  const std::string file = testenv::WriteInputFile(Dir(), sql);
  // The status is not passed on: a failing client shows through its error text, which ShellOutput
  // joins to the output.
  int status = -1;
  const std::string output =
      testenv::ShellOutput(Command(database, file, "--batch --skip-column-names --raw"), status);
  std::remove(file.c_str());
  return output;
}

}  // namespace testmy
