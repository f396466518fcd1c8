#include "app/console_progress.h"

#include <cmath>

#include "app/console_summary_line.h"
#include "engine/run_outcome.h"

namespace {

// The least time between two drawings of a table's line.
constexpr std::chrono::milliseconds kRedrawEvery{100};

// "12 s", "3 min 20 s", "2 h 5 min".
std::string Duration(double seconds) {
  // Rounds up, so 0.2 s left shows "1 s" rather than "0 s", and 59.5 gives "1 min 0 s".
  const int64_t s = static_cast<int64_t>(std::ceil(seconds));
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
  return GroupedNumber(s / 3600) + " h " + std::to_string(s / 60 % 60) + " min";
}

}  // namespace

ConsoleProgressLine::ConsoleProgressLine(std::FILE* out) : out_(out) {}

std::string ConsoleProgressLine::LineText(const TableProgress& p, double seconds) {
  std::string text = std::string(RunKindName(p.kind)) + ": ";
  text.append(p.table);
  text += ", " + GroupedNumber(p.rowsRead);
  // A total the scan has passed (rows added since the count, or a stale
  // estimate) says nothing any more.
  const bool total = p.rowsTotal > 0 && p.rowsTotal >= p.rowsRead;
  if (total) text += " of " + GroupedNumber(p.rowsTotal);
  text += p.rowsRead == 1 && (!total || p.rowsTotal == 1) ? " row" : " rows";
  if (seconds > 0 && p.rowsRead > 0) {
    const double rate = static_cast<double>(p.rowsRead) / seconds;
    text += ", " + GroupedNumber(static_cast<int64_t>(rate)) + " rows/s";
    if (!p.done && total && p.rowsTotal > p.rowsRead)
      text += ", " + Duration(static_cast<double>(p.rowsTotal - p.rowsRead) / rate) + " left";
  }
  if (p.done) text += ", done";
  return text;
}

void ConsoleProgressLine::Show(const TableProgress& p) {
  const auto now = std::chrono::steady_clock::now();
  // The first report of a scan starts its line and its clock.
  const bool first = !inTable_;
  if (first) tableStart_ = now;
  if (!first && !p.done && now - lastDrawn_ < kRedrawEvery) return;
  inTable_ = !p.done;
  lastDrawn_ = now;
  const std::chrono::duration<double> seconds = now - tableStart_;
  line_ = "\r";
  line_ += LineText(p, seconds.count());
  line_ += "\x1b[K";
  if (p.done) line_ += '\n';
  std::fputs(line_.c_str(), out_);
  std::fflush(out_);
}
