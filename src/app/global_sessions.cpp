#include "app/global_sessions.h"

#include "common/sessions.h"

GlobalSessions::GlobalSessions() {
  if (MainSession == nullptr || LookupSession == nullptr) ReplaceSessions(DS_SQLITE);
}

bool GlobalSessions::Connected() const { return MainSession != nullptr && MainSession->Connected != 0; }

CONN_INFO GlobalSessions::Connection() const {
  return MainSession != nullptr ? MainSession->Connection : CONN_INFO();
}

void GlobalSessions::Replace(const CONN_INFO& info) {
  // New sessions when the type differs, then both connected; whether the
  // stored connection works is not reported: the status line shows the
  // connection, and the program stays usable without one.
  ConnectSessions(info);
}

std::string GlobalSessions::Describe() const {
  return MainSession != nullptr ? MainSession->ConInfo(1, 1) : std::string();
}

std::string GlobalSessions::LastError() const {
  // The session that failed: MainSession first, LookupSession when the main
  // one connected and the second did not.
  if (MainSession != nullptr && MainSession->Connected == 0) return MainSession->LastError;
  if (LookupSession != nullptr && LookupSession->Connected == 0) return LookupSession->LastError;
  return std::string();
}

void GlobalSessions::Disconnect() { DisconnectSessions(); }
