#pragma once
// SqlConsole: the SQL console page without widgets. It runs the SQL the
// person typed on the current main session and holds the result for the
// grid, read in blocks as the grid asks for rows.
//
// Session. The session is asked for anew at every execution (connecting
// replaces the sessions). The console runs on a private statement of its
// own, allocated on that session and allocated again when the session or
// its connection changed; it never touches statement 0, where a run keeps
// its scan. A result stays open between the blocks the grid reads; when the
// connection it came from has ended (disconnected, reconnected or replaced)
// the rows read so far stay, and reading more says why it cannot.
//
// What runs. Run takes a text (the editor's selection, or all of it when
// nothing is selected: the caller decides) and cuts it into statements with
// the session's dialect (app/sql_statements.h). They run one after the
// other, each committed on its own as the session does; the first that
// fails stops the rest, and the message names it when there were several.
// The result shown is the last statement's: its rows when it is a query,
// its changed rows otherwise.
//
// While a run of rules is on (the running query) the console runs nothing
// and reads no rows: it refuses with app_text::kRefusedWhileRunning.
//
// Not thread-safe; used from the window's thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/db.h"
#include "common/sql_dialect.h"

namespace console_text {
inline constexpr char kNotConnected[] = "Not connected to a database. Connect first (F2).";
inline constexpr char kNothingToRun[] = "There is no statement to run.";
inline constexpr char kConnectionEnded[] =
    "The connection of this result has ended; run the statement again to read the rest.";
inline constexpr char kResultClosed[] =
    "The result was closed for the run of the rules; run the statement again to read the rest.";
inline constexpr char kStatementRan[] = "The statement ran.";
// The note under the grid once more than kManyRows rows were read.
inline constexpr char kManyRowsNote[] =
    "More than 10,000 rows were read; the grid keeps every row it reads in memory.";
}  // namespace console_text

// The console's limits and block sizes.
namespace console_limits {
// More rows read than this bring the many-rows note.
inline constexpr size_t kManyRows = 10000;
// The rows one request of the grid reads.
inline constexpr size_t kFetchBlock = 256;
// A cell shows at most this many bytes of its value (then "…").
inline constexpr size_t kCellDisplayBytes = 1000;
}  // namespace console_limits

class SqlConsole {
 public:
  // What Run did.
  enum class Outcome {
    kDone,            // every statement ran
    kFailed,          // a statement failed (Message and LastError say why)
    kRefusedRunning,  // a run of rules is on: nothing ran
    kNotConnected,    // no connected session: nothing ran
    kNothingToRun,    // the text holds no statement
  };

  // `session` gives the current main session (null: none); it is asked at
  // every Run and FetchMore.
  explicit SqlConsole(std::function<CDB*()> session);
  // Frees the private statement when its connection still lives.
  ~SqlConsole();
  SqlConsole(const SqlConsole&) = delete;
  SqlConsole& operator=(const SqlConsole&) = delete;

  // True while a run of rules is on; unset: never.
  void SetRunningQuery(std::function<bool()> running) { running_ = std::move(running); }

  // Runs the statements of `text` (see above). The previous result goes
  // first, whatever the outcome.
  Outcome Run(const std::string& text);

  // The line under the editor: what the last Run did ("" before the first,
  // and after a query that ran alone), and whether it tells of a failure.
  const std::string& Message() const { return message_; }
  bool MessageIsError() const { return messageIsError_; }
  // The session's own error text of the last failure (Run or FetchMore);
  // "" when the last Run went well.
  const std::string& LastError() const { return lastError_; }

  // --- The result of the last statement.
  // True when it is a query (it has columns, maybe no rows).
  bool HasResult() const { return !columns_.empty(); }
  const std::vector<std::string>& Columns() const { return columns_; }
  // True when column `column` holds numbers (the grid aligns them right).
  bool ColumnIsNumeric(size_t column) const;
  size_t RowsRead() const { return columns_.empty() ? 0 : nulls_.size() / columns_.size(); }
  // REQUIRES: row < RowsRead(), column < Columns().size().
  bool IsNull(size_t row, size_t column) const { return nulls_[row * columns_.size() + column]; }
  // The value as read ("" for NULL). Valid until the next Run.
  const std::string& Value(size_t row, size_t column) const {
    return cells_[row * columns_.size() + column];
  }
  // The value as the grid shows it: cut after kCellDisplayBytes bytes (at a
  // character boundary) with "…" added.
  std::string DisplayValue(size_t row, size_t column) const;
  // Reads up to `count` more rows; returns how many it read. Reads nothing
  // while a run of rules is on, when all were read, or without a result. A
  // failure (the session's error, a connection that ended) ends the result:
  // the rows read stay, Message says why, AllRead becomes true.
  size_t FetchMore(size_t count = console_limits::kFetchBlock);
  // True when no more rows can be read (the end was reached, or the result
  // ended early). False while the result may hold more.
  bool AllRead() const { return allRead_; }
  // True when FetchMore would read now: a result is open and no run of
  // rules is on.
  bool CanFetchMore() const { return open_ && !Running(); }
  // The rows the last statement changed when it was no query and the
  // session said (-1 otherwise).
  int64_t RowsAffected() const { return affected_; }
  // The note under the grid: the rows read ("3 rows.", "256 rows read so
  // far; scroll down for more."), then kManyRowsNote once more than
  // kManyRows rows were read. "" without a result.
  std::string ResultNote() const;

  // Ends the open result (a run of rules is starting): the rows read stay,
  // no more are read, and the note says so. Nothing when none is open.
  void CloseResult();

  // The dialect the statements are cut and coloured by: the current
  // session's when it is connected, SQLite's otherwise.
  SqlDialectInfo Dialect() const;

  // The private statement in use (-1 before the first Run). For tests.
  StmtId Statement() const { return stmt_; }

 private:
  bool Running() const { return running_ && running_(); }
  // The private statement on `db`, allocated when `db` or its connection
  // changed. False (with lastError_ set) when it cannot be had.
  bool PrivateStatement(CDB& db);
  // True while db_ and its connection are the current session's.
  bool SameConnection() const;
  void ClearResult();
  // Ends the open result on the session (when its connection still lives).
  void EndCursor();
  void Fail(std::string message, std::string error);

  std::function<CDB*()> session_;
  std::function<bool()> running_;
  // The statement's session and its connection (valid while `token_` lives).
  CDB* db_ = nullptr;
  std::weak_ptr<const void> token_;
  StmtId stmt_ = -1;

  std::string message_;
  bool messageIsError_ = false;
  std::string lastError_;

  std::vector<std::string> columns_;
  std::vector<int32_t> types_;
  std::vector<std::string> cells_;  // row after row
  std::vector<bool> nulls_;
  bool open_ = false;     // a cursor is open on stmt_
  bool allRead_ = true;
  bool endedEarly_ = false;  // the result ended before its last row
  int64_t affected_ = -1;
};
