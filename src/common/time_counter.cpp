/*
 * Times an interval and derives a rate from it, and separately fills date and time macros in a
 * name from the local clock.
 */
#include "common/time_counter.h"

#include <cstdio>
#include <ctime>

void TimeCounter::Start() {
  start_ = Clock::now();
  stopped_ = false;
}

void TimeCounter::Stop() {
  stop_ = Clock::now();
  stopped_ = true;
}

double TimeCounter::Seconds() const {
  const Clock::time_point end = stopped_ ? stop_ : Clock::now();
  return std::chrono::duration<double>(end - start_).count();
}

std::string TimeCounter::PerSecond(double count, double* rate) const {
  const double seconds = Seconds();
  const double r = seconds > 0 ? count / seconds : count;
  if (rate != nullptr) *rate = r;
  char buf[64];
  // The unrounded rate picks the format, so 99.996 prints as "100.00" but 100 as "100".
  std::snprintf(buf, sizeof buf, r >= 100 ? "%.0f" : "%.2f", r);
  return buf;
}

namespace {
void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
  // Searching resumes past the inserted text, so it is never expanded again.
  for (size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + with.size()))
    s.replace(pos, what.size(), with);
}
}  // namespace

std::string DateAndTimeMacros(const std::string& name, const std::string&, const std::string&) {
  // One clock reading serves both macros, so date and time cannot straddle midnight.
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char date[16];
  char time[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
  std::strftime(time, sizeof time, "%H-%M-%S", &tm);
  std::string out = name;
  ReplaceAll(out, "$DATE$", date);
  ReplaceAll(out, "$TIME$", time);
  return out;
}
