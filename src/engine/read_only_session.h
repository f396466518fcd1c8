#pragma once
// ReadOnlySession: a database session that cannot change data for the life
// of the object, for work that must only read (the editors' rule preview)
// while it runs SQL the user wrote (row filters, lookup queries, functions
// they call).
//
// How, by the session's dialect:
//   SQLite      "pragma query_only = 1": every writing statement fails with
//               the database's error; "pragma query_only = 0" afterwards.
//   PostgreSQL  "set session characteristics as transaction read only": every
//               transaction of the session (each autocommitted statement too)
//               refuses writes; "... read write" afterwards.
//   MySQL       "set session transaction read only"; "... read write" after.
//   other       a transaction (BeginTransaction) that is rolled back at the
//               end, so that whatever was written is undone.
// A write therefore fails with the database's own message (or is undone);
// it never stands.
//
// A session that is null or not connected is left alone (Active() false). A
// mode that cannot be set falls back to the transaction; when that cannot
// start either, Active() is false and the caller decides (the preview then
// reads nothing). The session must have no open result on statement 0 when
// the object is made and when it ends. The session is borrowed and must
// outlive the object. Not thread-safe.

class CDB;

class ReadOnlySession {
 public:
  explicit ReadOnlySession(CDB* db);
  ~ReadOnlySession();
  ReadOnlySession(const ReadOnlySession&) = delete;
  ReadOnlySession& operator=(const ReadOnlySession&) = delete;

  // True while the session cannot change data through this object's mode.
  bool Active() const { return mode_ != Mode::kNone; }
  CDB* Session() const { return db_; }

 private:
  enum class Mode { kNone, kSqlitePragma, kPostgres, kMySql, kTransaction };
  CDB* db_;
  Mode mode_ = Mode::kNone;
};
