#pragma once
// Session ports for tests of the project commands: one that is never
// connected, and one over a single real SQLite session.

#include <memory>
#include <string>

#include "app/session_port.h"
#include "common/db.h"

// Never connected; Replace does nothing.
class NoSessionPort : public SessionPort {
 public:
  bool Connected() const override { return false; }
  CONN_INFO Connection() const override { return {}; }
  void Replace(const CONN_INFO&) override {}
  std::string Describe() const override { return "Not connected"; }
};

// One real SQLite session, made anew and connected by Replace.
class FileSessions : public SessionPort {
 public:
  bool Connected() const override { return db != nullptr && db->Connected != 0; }
  CONN_INFO Connection() const override { return db != nullptr ? db->Connection : CONN_INFO{}; }
  void Replace(const CONN_INFO& info) override {
    db = CDB::newDB(0);
    db->Connect(info);
  }
  std::string Describe() const override { return Connected() ? db->ConInfo() : "Not connected"; }
  std::unique_ptr<CDB> db;
};
