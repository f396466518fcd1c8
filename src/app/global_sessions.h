#pragma once
// GlobalSessions: the SessionPort of the program, over the two global
// sessions MainSession and LookupSession (common/sessions.h).

#include "app/session_port.h"

class GlobalSessions : public SessionPort {
 public:
  // Makes the two sessions (SQLite, unconnected) when they do not exist yet.
  GlobalSessions();

  bool Connected() const override;
  CONN_INFO Connection() const override;
  void Replace(const CONN_INFO& info) override;
  std::string Describe() const override;
  std::string LastError() const override;
  void Disconnect() override;
};
