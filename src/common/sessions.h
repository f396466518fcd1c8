#pragma once
// The program's two database sessions. Rows are scanned on MainSession (one
// open "select *" at a time); lookup queries of conditions run on
// LookupSession, connected with MainSession's connection, because
// MainSession holds the open scan. Both are made and replaced together, with
// one data-source type.
//
// The two sessions are used from the window's thread only; SessionLike
// only reads the session it is given.

#include <memory>
#include <string>

#include "common/db.h"

extern std::unique_ptr<CDB> MainSession;
extern std::unique_ptr<CDB> LookupSession;

// Deletes both sessions and makes two new unconnected ones of `dsType`: -1
// counts as 0, and a type that cannot be made gives type 0. Returns the type
// made.
int32_t ReplaceSessions(int32_t dsType);

// Connects MainSession with `info`, then LookupSession with MainSession's
// Connection. LookupSession does not stream (CDB::SetStreaming): it answers
// many small queries. When the sessions are missing or of another type than
// info.dsType, they are replaced first (ReplaceSessions). Returns kOk when
// both are connected; otherwise LastError of the session that failed says
// why (MainSession's when both failed).
DbStatus ConnectSessions(const CONN_INFO& info);

// Disconnects both sessions (they stay, unconnected).
void DisconnectSessions();

// A new session of `like`'s type connected with its connection (a worker's
// session of a run), owned by the caller; null with `error` saying why when
// `like` is null or not connected, or the new session cannot connect.
std::unique_ptr<CDB> SessionLike(const CDB* like, std::string& error);
