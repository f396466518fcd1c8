#pragma once
// BoundStatement: one statement of a cleaning run, in the two forms it has.
//
//   text    what the user reviews and what reports and the log show: the
//           statement with its values written in as literals (an apostrophe
//           doubled, a number bare, a blob as X'..'). Never executed.
//   sql     what runs: the same statement with a '?' marker for each value,
//           the values in `params`, in marker order, each in the storage
//           class it was read with (an action's new value: as the text the
//           action made). No value read from the database is ever part of
//           `sql` itself, so no quote, backslash, NUL byte or number syntax
//           in a value can change what the statement does.
//
// A statement whose `sql` is empty runs its `text` as it is: the user's own
// custom statements, whose values the template filler has placed
// (engine/statement_gen.h).
//
// A plain value type: copies are independent.

#include <cstdint>
#include <string>
#include <vector>

#include "common/db.h"

struct BoundStatement {
  std::string text;
  std::string sql;
  std::vector<DbParam> params;
  // The report record of the change it makes (its position in the run's
  // report), or -1 when none was reported.
  int64_t record = -1;

  // True when the statement runs as `sql` with `params`.
  bool Bound() const { return !sql.empty(); }
};

// Statements that run their texts as written, one per text.
std::vector<BoundStatement> TextStatements(const std::vector<std::string>& texts);
