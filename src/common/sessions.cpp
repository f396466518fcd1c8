/*
 * Creates, connects and closes the two global sessions as a pair, and makes further ones from a
 * connected session. ConnectSessions replaces the pair when its type does not fit, then connects
 * the main session first, since the lookup session takes its connection from there.
 */
#include "common/sessions.h"

std::unique_ptr<CDB> MainSession;
std::unique_ptr<CDB> LookupSession;

int32_t ReplaceSessions(int32_t dsType) {
  // Raw pointers to the old sessions dangle from here on.
  MainSession.reset();
  LookupSession.reset();
  int32_t type = dsType == -1 ? DS_SQLITE : dsType;
  MainSession = CDB::newDB(type);
  LookupSession = CDB::newDB(type);
  // One failure remakes both, so the pair never mixes types.
  if (MainSession == nullptr || LookupSession == nullptr) {
    type = DS_SQLITE;
    MainSession = CDB::newDB(type);
    LookupSession = CDB::newDB(type);
  }
  return type;
}

DbStatus ConnectSessions(const CONN_INFO& info) {
  if (MainSession == nullptr || LookupSession == nullptr || MainSession->DsType() != info.dsType ||
      LookupSession->DsType() != info.dsType)
    ReplaceSessions(info.dsType);
  const DbStatus main = MainSession->Connect(info);
  if (main != DbStatus::kOk) {
    // Drops any earlier lookup connection, so it cannot outlive the failed main one.
    LookupSession->Disconnect();
    LookupSession->Connection = MainSession->Connection;
    LookupSession->LastError = MainSession->LastError;
    return main;
  }
  LookupSession->SetStreaming(false);
  const DbStatus lookup = LookupSession->Connect(MainSession->Connection);
  if (lookup != DbStatus::kOk) MainSession->LastError = LookupSession->LastError;
  return lookup;
}

void DisconnectSessions() {
  if (MainSession != nullptr) MainSession->Disconnect();
  if (LookupSession != nullptr) LookupSession->Disconnect();
}

std::unique_ptr<CDB> SessionLike(const CDB* like, std::string& error) {
  if (!like || like->Connected == 0) {
    error = "the main session is not connected";
    return nullptr;
  }
  std::unique_ptr<CDB> db = CDB::newDB(like->DsType());
  if (!db) {
    error = "no session of this kind can be made";
    return nullptr;
  }
  if (!CDB::isOK(db->Connect(like->Connection))) {
    // Copied now, because db is destroyed on return.
    error = db->LastError;
    return nullptr;
  }
  return db;
}
