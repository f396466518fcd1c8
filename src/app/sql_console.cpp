/*
 * Runs typed SQL on a private statement and hands out the rows of the last one in blocks. Run
 * clears the old result, checks the running query and the session, splits the text, and leaves a
 * cursor open only when the last statement has columns. FetchMore then appends to the flat arrays
 * cells_ and nulls_ until the data ends, a read fails or the connection is no longer the same. The
 * stored session pointer may outlive its session, so it is followed only after token_ has been
 * found alive.
 */
#include "app/sql_console.h"

#include <string_view>

#include "app/app_model.h"
#include "app/console_summary_line.h"
#include "app/sql_highlight.h"
#include "app/sql_statements.h"
#include "common/sql_types.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// True when the statement `sql` begins (after comments) with a keyword of
// a statement that changes rows, so that its row count means something: a
// CREATE TABLE changes none and says 0.
bool ChangesRows(std::string_view sql, const SqlDialectInfo& dialect) {
  // The kinds are per byte and blanks are plain, so a keyword run ends at the first blank. For "--
  // x", a line break and "update t", i stops at the u, j after the e, and the word becomes UPDATE.
  // A statement that starts with a parenthesis gives an empty word and so false.
  const std::vector<SqlTokenKind> kinds = ClassifySql(sql, dialect);
  size_t i = 0;
  while (i < sql.size() && (kinds[i] == SqlTokenKind::kComment || IsBlank(sql[i]))) ++i;
  size_t j = i;
  while (j < sql.size() && kinds[j] == SqlTokenKind::kKeyword) ++j;
  std::string word(sql.substr(i, j - i));
  for (char& c : word)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // WITH ... without a result is a data change behind common table
  // expressions (a WITH ... SELECT has columns and never asks).
  return word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "REPLACE" ||
         word == "MERGE" || word == "WITH";
}

std::string RowsText(int64_t n) { return GroupedNumber(n) + (n == 1 ? " row" : " rows"); }

}  // namespace

SqlConsole::SqlConsole(std::function<CDB*()> session) : session_(std::move(session)) {}

SqlConsole::~SqlConsole() {
  EndCursor();
  // EndCursor closes the cursor but keeps the statement allocated, so it is freed separately. The
  // test stmt_ > 0 leaves out both the -1 of a console that never ran and statement 0.
  if (!token_.expired() && db_ != nullptr && db_->Connected && stmt_ > 0) db_->FreeStatement(stmt_);
}

bool SqlConsole::SameConnection() const {
  // The token first: while it lives, db_ is a live session still on the
  // connection the statement was allocated on.
  if (token_.expired() || db_ == nullptr) return false;
  const CDB* now = session_ ? session_() : nullptr;
  return now == db_ && db_->Connected != 0;
}

bool SqlConsole::PrivateStatement(CDB& db) {
  if (&db == db_ && !token_.expired() && stmt_ > 0) return true;
  // The old statement belongs to a connection that has ended, or to another
  // session: free it only where it still lives.
  if (!token_.expired() && db_ != nullptr && db_->Connected && stmt_ > 0) db_->FreeStatement(stmt_);
  // Forgotten before the new allocation: if AllocStatement fails, no freed id is left behind that
  // a later call could use or free a second time.
  db_ = nullptr;
  token_.reset();
  stmt_ = -1;
  StmtId id = -1;
  if (!CDB::isOK(db.AllocStatement(id))) {
    lastError_ = db.LastError;
    return false;
  }
  db_ = &db;
  token_ = db.ConnectionToken();
  stmt_ = id;
  return true;
}

void SqlConsole::EndCursor() {
  if (open_ && !token_.expired() && db_ != nullptr && db_->Connected) db_->CloseCursor(stmt_);
  open_ = false;
}

void SqlConsole::ClearResult() {
  EndCursor();
  columns_.clear();
  types_.clear();
  cells_.clear();
  nulls_.clear();
  allRead_ = true;
  endedEarly_ = false;
  affected_ = -1;
}

void SqlConsole::Fail(std::string message, std::string error) {
  message_ = std::move(message);
  messageIsError_ = true;
  lastError_ = std::move(error);
}

SqlConsole::Outcome SqlConsole::Run(const std::string& text) {
  ClearResult();
  message_.clear();
  messageIsError_ = false;
  lastError_.clear();
  if (Running()) {
    Fail(app_text::kRefusedWhileRunning, "");
    return Outcome::kRefusedRunning;
  }
  CDB* db = session_ ? session_() : nullptr;
  if (db == nullptr || !db->Connected) {
    Fail(console_text::kNotConnected, "");
    return Outcome::kNotConnected;
  }
  const std::vector<SqlStatementRange> statements = SplitSqlStatements(text, db->Dialect());
  if (statements.empty()) {
    message_ = console_text::kNothingToRun;
    return Outcome::kNothingToRun;
  }
  if (!PrivateStatement(*db)) {
    // PrivateStatement has put the reason in lastError_. Fail takes its arguments by value, so
    // both copies exist before it assigns to that member.
    Fail(lastError_, lastError_);
    return Outcome::kFailed;
  }
  const size_t n = statements.size();
  for (size_t k = 0; k < n; ++k) {
    const std::string sql = text.substr(statements[k].begin, statements[k].end - statements[k].begin);
    if (!CDB::isOK(db->Execute(sql, stmt_))) {
      // Copied before the cursor is closed, so the message does not depend on what CloseCursor
      // does to LastError. With three statements and the second failing, k is 1 and the text
      // begins "Statement 2 of 3 failed: ".
      const std::string error = db->LastError;
      db->CloseCursor(stmt_);
      Fail(n > 1 ? "Statement " + std::to_string(k + 1) + " of " + std::to_string(n) + " failed: " + error
                 : error,
           error);
      return Outcome::kFailed;
    }
    // A query that is not the last is executed but its rows are dropped unread; its cursor is
    // closed so that the next Execute can use the same statement.
    if (k + 1 < n) {
      db->CloseCursor(stmt_);
      continue;
    }
    // The last statement: its result is the one shown.
    int32_t count = 0;
    db->NumResultColumns(count, stmt_);
    for (int32_t c = 0; c < count; ++c) {
      FLD_DESC column;
      db->DescribeColumn(c, column, stmt_);
      columns_.push_back(column.Name());
      types_.push_back(column.sqlType);
    }
    // Columns decide, not rows: a SELECT that finds nothing still opens a cursor here, and the
    // first FetchMore discovers the end.
    if (count > 0) {
      open_ = true;
      allRead_ = false;
      if (n > 1) message_ = std::to_string(n) + " statements ran; the result is the last one's.";
      return Outcome::kDone;
    }
    int64_t affected = -1;
    db->RowsAffected(affected, stmt_);
    db->CloseCursor(stmt_);
    // When the session gives no count, or the statement is of another kind, affected_ keeps the -1
    // from ClearResult and the messages below name no number.
    if (affected >= 0 && ChangesRows(sql, db->Dialect())) affected_ = affected;
    if (n == 1) {
      message_ = affected_ >= 0 ? RowsText(affected_) + " affected." : console_text::kStatementRan;
    } else {
      message_ = std::to_string(n) + " statements ran";
      message_ += affected_ >= 0 ? "; the last one affected " + RowsText(affected_) + "." : ".";
    }
  }
  return Outcome::kDone;
}

size_t SqlConsole::FetchMore(size_t count) {
  if (!open_ || Running()) return 0;
  if (!SameConnection()) {
    EndCursor();
    // allRead_ stops further requests, while endedEarly_ makes ResultNote say that the rest was
    // not read instead of giving a final count.
    allRead_ = endedEarly_ = true;
    Fail(console_text::kConnectionEnded, "");
    return 0;
  }
  const size_t width = columns_.size();
  std::string text;
  size_t read = 0;
  while (read < count) {
    const DbStatus status = db_->Fetch(stmt_);
    if (status == DbStatus::kNoData) {
      EndCursor();
      allRead_ = true;
      break;
    }
    bool ok = CDB::isOK(status);
    for (size_t c = 0; ok && c < width; ++c) {
      int32_t length = 0;
      // GetData numbers columns from 1, unlike DescribeColumn in Run, which gets them from 0. A
      // negative length marks NULL; an empty string is stored for it so that cells_ and nulls_
      // stay in step.
      ok = CDB::isOK(db_->GetData(static_cast<int32_t>(c + 1), text, length, stmt_));
      cells_.push_back(length < 0 ? std::string() : text);
      nulls_.push_back(length < 0);
    }
    if (!ok) {
      // A row read halfway is no row.
      const size_t whole = RowsRead() * width;
      cells_.resize(whole);
      nulls_.resize(whole);
      const std::string error = db_->LastError;
      EndCursor();
      allRead_ = endedEarly_ = true;
      Fail("Reading the result failed: " + error, error);
      break;
    }
    ++read;
  }
  return read;
}

void SqlConsole::CloseResult() {
  // A result read to its end has no open cursor, so it keeps its message and its final row count.
  if (!open_) return;
  EndCursor();
  allRead_ = endedEarly_ = true;
  message_ = console_text::kResultClosed;
  messageIsError_ = false;
}

bool SqlConsole::ColumnIsNumeric(size_t column) const {
  // Numeric means a type that TypeWithQuotas turns down; a column out of range gives false.
  return column < types_.size() && !sqltype::TypeWithQuotas(types_[column]);
}

std::string SqlConsole::DisplayValue(size_t row, size_t column) const {
  const std::string& v = Value(row, column);
  if (v.size() <= console_limits::kCellDisplayBytes) return v;
  // v[cut] exists because v is longer than the limit. If one character fills bytes 999 to 1001,
  // v[1000] is a continuation byte, cut goes back to 999 and the character is left out whole.
  size_t cut = console_limits::kCellDisplayBytes;
  // Not inside a UTF-8 sequence: back to the byte that starts it.
  while (cut > 0 && (static_cast<unsigned char>(v[cut]) & 0xC0) == 0x80) --cut;
  return v.substr(0, cut) + "\xE2\x80\xA6";
}

std::string SqlConsole::ResultNote() const {
  if (!HasResult()) return std::string();
  const size_t rows = RowsRead();
  std::string note;
  if (!allRead_) {
    note = RowsText(static_cast<int64_t>(rows)) + " read so far; scroll down for more.";
  } else if (endedEarly_) {
    note = RowsText(static_cast<int64_t>(rows)) + " read; the rest was not read.";
  } else {
    note = rows == 0 ? "No rows." : RowsText(static_cast<int64_t>(rows)) + ".";
  }
  // With full blocks of 256 rows the note first appears after the fortieth: 39 blocks give 9,984
  // rows, 40 give 10,240.
  if (rows > console_limits::kManyRows) note += std::string(" ") + console_text::kManyRowsNote;
  return note;
}

SqlDialectInfo SqlConsole::Dialect() const {
  const CDB* db = session_ ? session_() : nullptr;
  return db != nullptr && db->Connected ? db->Dialect() : SqlDialectInfo::Sqlite();
}
