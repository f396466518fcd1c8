// The run's progress displays (engine/run_progress.h).

#include "engine/run_progress.h"

#include <cstdio>
#include <string>

#include "engine/exec_page.h"

namespace {

std::string Decimal(int64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
  return text;
}

}  // namespace

void PageProgress::WriteFigures(const ScanProgress& p) {
  if (!page_) return;
  page_->SetText(p.pageLine, 2, Decimal(p.rowsRead));
  page_->SetText(p.pageLine, 3, Decimal(p.checks));
  page_->SetText(p.pageLine, 4, Decimal(p.hits));
}

void ConsoleProgress::Tell(const ScanProgress& p, bool done) {
  if (!display_ || !*display_) return;
  TableProgress t;
  t.kind = p.kind;
  t.table = p.table;
  t.rowsRead = p.rowsRead;
  t.rowsTotal = p.rowsTotal;
  t.done = done;
  (*display_)(t);
}
