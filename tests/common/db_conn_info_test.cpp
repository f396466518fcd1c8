// Connection strings and connection descriptions: passwords never leave
// memory, the stored form round-trips, relative SQLite paths resolve.

#include <gtest/gtest.h>

#include "common/conn_info.h"
#include "common/conn_string.h"
#include "common/sysreg.h"
#include "support/temp_dir.h"

namespace {

TEST(DbConnStringTest, ParsesPlainAndBracedValues) {
  const auto attrs = connstr::Parse(" DRIVER = {PostgreSQL ANSI} ;Server=db.local;PWD={a;b}}c};;UID=me;flag");
  ASSERT_EQ(attrs.size(), 5u);
  EXPECT_EQ(attrs[0].key, "DRIVER");
  EXPECT_EQ(attrs[0].value, "PostgreSQL ANSI");
  EXPECT_EQ(attrs[1].value, "db.local");
  EXPECT_EQ(attrs[2].value, "a;b}c");
  EXPECT_EQ(attrs[3].key, "UID");
  EXPECT_EQ(attrs[4].key, "flag");
  std::string v;
  EXPECT_TRUE(connstr::Find("database=/x.db;readonly=1", {"Database"}, v));
  EXPECT_EQ(v, "/x.db");
  EXPECT_TRUE(connstr::Find("B6=1", {"UseDeclareFetch", "B6"}, v));
  EXPECT_FALSE(connstr::Find("Server=x", {"Database"}, v));
}

TEST(DbConnStringTest, StripPasswordsInEveryForm) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"DSN=shop;UID=me;PWD=secret", "DSN=shop;UID=me"},
      {"DSN=shop;pwd=secret;UID=me;", "DSN=shop;UID=me;"},
      {"DSN=shop;Password=secret", "DSN=shop"},
      {"DSN=shop;PASSWORD = secret ;UID=me", "DSN=shop;UID=me"},
      {"PWD={se;cr}}et};DSN=shop", "DSN=shop"},
      {"DSN=shop;PWD={never closed;UID=me", "DSN=shop"},
      // A malformed attribute before the password hides it: dropped whole.
      {"DRIVER={x;PWD=secret", ""},
      {"PWD=secret", ""},
      {"DSN=shop;UID=me", "DSN=shop;UID=me"},
      {"Database=/data/a;b.db", "Database=/data/a;b.db"},
      {"", ""},
      // Other keys that name a secret, in any case.
      {"DSN=pg;Passwd=secret;UID=me", "DSN=pg;UID=me"},
      {"DSN=x;SSLPassword=secret;KeyStorePwd=secret", "DSN=x"},
      {"DSN=x;ClientSecret=secret;accesstoken=secret;UID=me", "DSN=x;UID=me"},
      {"secret=x;DSN=x", "DSN=x"},
      // A URL with a password, under any key.
      {"DRIVER=x;Server=https://me:secret@host/db;UID=me", "DRIVER=x;UID=me"},
      {"DRIVER=x;Server=https://host/db;UID=me@corp", "DRIVER=x;Server=https://host/db;UID=me@corp"},
      {"Database=/data/mail@host.db", "Database=/data/mail@host.db"},
      // libpq options passed on by the PostgreSQL driver: the secret ones go,
      // the others stay.
      {"DRIVER={PostgreSQL ANSI};Server=h;pqopt={password=secret}", "DRIVER={PostgreSQL ANSI};Server=h"},
      {"DSN=pg;pqopt={sslmode=require password=secret connect_timeout=5};UID=me",
       "DSN=pg;pqopt={sslmode=require connect_timeout=5};UID=me"},
      {"DSN=pg;PQOPT={ password = 'my \\'secret\\' one' sslmode=require}", "DSN=pg;PQOPT={sslmode=require}"},
      {"DSN=pg;pqopt={sslpassword=secret}", "DSN=pg"},
      {"DSN=pg;pqopt={sslmode=require}", "DSN=pg;pqopt={sslmode=require}"},
      {"DSN=pg;pqopt={dbname='host=h password=secret'}", "DSN=pg"},
      {"DSN=pg;pqopt={dbname=postgresql://u:secret@h/db sslmode=require}", "DSN=pg;pqopt={sslmode=require}"},
      // Options that cannot be read hide the whole attribute.
      {"DSN=pg;pqopt={password='secret};UID=me", "DSN=pg;UID=me"},
      {"DSN=pg;pqopt={secret}", "DSN=pg"},
  };
  for (const Case& c : cases) {
    const std::string stripped = connstr::StripPasswords(c.in);
    EXPECT_EQ(stripped, c.out) << c.in;
    EXPECT_EQ(stripped.find("secret"), std::string::npos) << c.in;
    EXPECT_EQ(stripped.find("se;cr"), std::string::npos) << c.in;
  }
}

TEST(DbConnStringTest, PasswordsListsEverySecretValue) {
  struct Case {
    const char* in;
    std::vector<std::string> secrets;
  } cases[] = {
      {"DSN=shop;PWD=a;Password={b;c}", {"a", "b;c"}},
      {"DSN=pg;pqopt={sslmode=require password='my \\'word' sslpassword=k}", {"my 'word", "k"}},
      {"DRIVER=x;Server=https://me:pw@h/", {"https://me:pw@h/", "pw"}},
      {"DSN=pg;pqopt={password='open}", {"password='open"}},
      {"DSN=pg;pqopt={sslmode=require};UID=me", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(connstr::Passwords(c.in), c.secrets) << c.in;
}

// libpq's connection texts, for the native PostgreSQL session.
TEST(DbConnStringTest, LibpqTextsLoseTheirSecrets) {
  struct Case {
    const char* in;
    const char* shown;
    std::vector<std::string> secrets;
  } cases[] = {
      {"host=db dbname=shop user=me", "host=db dbname=shop user=me", {}},
      {"host=db password=hunter2 dbname=shop", "host=db dbname=shop", {"hunter2"}},
      {"host=db password = 'a b\\' c' sslpassword=k user=me", "host=db user=me", {"a b' c", "k"}},
      {"host=db dbname='host=x password=y'", "host=db", {"host=x password=y"}},
      {"host=db dbname=postgresql://me:pw@x/y", "host=db", {"postgresql://me:pw@x/y", "pw"}},
      {"host=db password='open", "", {"host=db password='open"}},
      {"postgresql://me:hunter2@db:5432/shop?sslmode=require&password=two",
       "postgresql://me@db:5432/shop?sslmode=require", {"hunter2", "two"}},
      {"postgres://me:p%40ss@db/shop", "postgres://me@db/shop", {"p%40ss", "p@ss"}},
      {"postgresql://me@db/shop", "postgresql://me@db/shop", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(connstr::StripLibpqPasswords(c.in), c.shown) << c.in;
    EXPECT_EQ(connstr::LibpqPasswords(c.in), c.secrets) << c.in;
    EXPECT_EQ(connstr::StripPasswordsOf(2, c.in), c.shown) << c.in;
  }
  // Read as an ODBC string, a libpq text would keep its password: the
  // description's kind decides.
  CONN_INFO pg;
  pg.dsType = 2;
  pg.connectionString = "host=db password=hunter2 dbname=shop";
  pg.owner = "sales";
  EXPECT_EQ(pg.ConInfo(), "PostgreSQL: host=db dbname=shop, owner: sales");
  TempDir dir;
  {
    CSysReg store(dir.File("p.vdp"));
    store.Section("General");
    pg.Save(store, "Connection");
    ASSERT_TRUE(store.Flush());
  }
  const std::string saved = ReadFile(dir.File("p.vdp"));
  EXPECT_EQ(saved.find("hunter2"), std::string::npos) << saved;
  CSysReg back(dir.File("p.vdp"));
  back.Section("General");
  CONN_INFO loaded;
  ASSERT_TRUE(loaded.Load(back, "Connection"));
  EXPECT_EQ(loaded.dsType, 2);
  EXPECT_EQ(loaded.connectionString, "host=db dbname=shop");
  EXPECT_FALSE(loaded != pg);
}

TEST(DbConnStringTest, AppendBracesWhenNeeded) {
  EXPECT_EQ(connstr::Append("DSN=x", "Fetch", "2000"), "DSN=x;Fetch=2000");
  EXPECT_EQ(connstr::Append("DSN=x;", "Fetch", "2000"), "DSN=x;Fetch=2000");
  EXPECT_EQ(connstr::Append("", "Database", "/a b;c}.db"), "Database={/a b;c}}.db}");
  std::string v;
  ASSERT_TRUE(connstr::Find(connstr::Append("", "Database", "/a b;c}.db"), {"Database"}, v));
  EXPECT_EQ(v, "/a b;c}.db");
}

TEST(DbConnInfoTest, SaveLoadRoundTripWithoutPassword) {
  TempDir dir;
  const std::string path = dir.File("project.vdp");
  CONN_INFO info;
  info.dsType = 1;
  info.mode = 1;
  info.connectionString =
      "DRIVER={PostgreSQL ANSI};Server=127.0.0.1;UID=me;PWD=top;pqopt={password=top sslmode=prefer}";
  info.owner = "sales";
  {
    CSysReg store(path);
    store.Section("");
    info.Save(store, "Connection");
    ASSERT_TRUE(store.Flush());
  }
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.find("top"), std::string::npos) << text;
  EXPECT_NE(text.find("Connection.dsType=1"), std::string::npos) << text;
  EXPECT_NE(text.find("Connection.mode=1"), std::string::npos) << text;
  EXPECT_NE(text.find("Connection.owner=sales"), std::string::npos) << text;

  CSysReg back(path);
  back.Section("");
  CONN_INFO loaded;
  EXPECT_TRUE(loaded.Load(back, "Connection"));
  EXPECT_EQ(loaded.dsType, 1);
  EXPECT_EQ(loaded.owner, "sales");
  EXPECT_EQ(loaded.connectionString, "DRIVER={PostgreSQL ANSI};Server=127.0.0.1;UID=me;pqopt={sslmode=prefer}");
  // The same connection, only without its password: equal, so loading a
  // project saved from the current connection keeps that connection.
  EXPECT_FALSE(loaded != info);

  CONN_INFO missing;
  missing.dsType = 5;
  EXPECT_FALSE(missing.Load(back, "Other"));
  EXPECT_EQ(missing.dsType, 0);
  EXPECT_EQ(missing.mode, 1);
  EXPECT_EQ(missing.connectionString, "");
}

TEST(DbConnInfoTest, InequalityComparesEveryField) {
  CONN_INFO a;
  a.connectionString = "Database=/a.db";
  CONN_INFO b = a;
  EXPECT_FALSE(a != b);
  b.owner = "x";
  EXPECT_TRUE(a != b);
  b = a;
  b.dsType = 1;
  EXPECT_TRUE(a != b);
  b = a;
  b.mode = 0;
  EXPECT_TRUE(a != b);
  b = a;
  b.connectionString = "Database=/A.db";
  EXPECT_TRUE(a != b);
}

TEST(DbConnInfoTest, ConInfoHidesPasswords) {
  CONN_INFO odbc;
  odbc.dsType = 1;
  odbc.connectionString = "DSN=shop;UID=me;Pwd=hunter2";
  odbc.owner = "sales";
  EXPECT_EQ(odbc.ConInfo(), "ODBC: DSN=shop;UID=me, owner: sales");
  EXPECT_EQ(odbc.ConInfo(0, 0), "DSN=shop;UID=me");
  odbc.connectionString = "DSN=shop;UID=me;pqopt={password=hunter2}";
  EXPECT_EQ(odbc.ConInfo(0, 0), "DSN=shop;UID=me");

  CONN_INFO lite;
  lite.connectionString = "Database=/data/shop.db;ReadOnly=1";
  EXPECT_EQ(lite.ConInfo(), "SQLite: /data/shop.db (read-only)");
  CONN_INFO empty;
  EXPECT_EQ(empty.ConInfo(), "SQLite: (no database)");
}

TEST(DbConnInfoTest, RelativeDatabasePathResolvesAgainstProjectFolder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Database=shop.db", "Database=/home/u/proj/shop.db"},
      {"Database=../data/shop.db;ReadOnly=1", "Database=/home/u/data/shop.db;ReadOnly=1"},
      {"ReadOnly=1;database=sub/x.db", "ReadOnly=1;database=/home/u/proj/sub/x.db"},
      {"Database=/abs/shop.db", "Database=/abs/shop.db"},
      {"Database=my shop.db", "Database={/home/u/proj/my shop.db}"},
      {"ReadOnly=1", "ReadOnly=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveDatabasePath(c.in, "/home/u/proj"), c.out) << c.in;
  EXPECT_EQ(ResolveDatabasePath("Database=shop.db", ""), "Database=shop.db");

  CONN_INFO odbc;
  odbc.dsType = 1;
  odbc.connectionString = "Database=shop";
  EXPECT_EQ(odbc.ResolvedAgainst("/p").connectionString, "Database=shop");
  CONN_INFO lite;
  lite.connectionString = "Database=shop.db";
  EXPECT_EQ(lite.ResolvedAgainst("/p").connectionString, "Database=/p/shop.db");
}

}  // namespace
