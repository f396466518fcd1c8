// The run's progress displays (engine/run_progress.h).

#include "engine/run_progress.h"

#include <string>

#include "engine/exec_page.h"

// The figures are running totals, not increments, so writing the same report twice leaves the same
// texts.
void PageProgress::WriteFigures(const ScanProgress& p) {
  if (!page_) return;
  page_->SetText(p.pageLine, 2, std::to_string(p.rowsRead));
  page_->SetText(p.pageLine, 3, std::to_string(p.checks));
  page_->SetText(p.pageLine, 4, std::to_string(p.hits));
}

void ConsoleProgress::Tell(const ScanProgress& p, bool done) {
  // Silent both when no function was lent and when the lent one is empty.
  if (!display_ || !*display_) return;
  TableProgress t;
  t.kind = p.kind;
  t.table = p.table;
  t.rowsRead = p.rowsRead;
  t.rowsTotal = p.rowsTotal;
  t.done = done;
  (*display_)(t);
}
