#pragma once
// TimeCounter: a stopwatch on the monotonic clock.

#include <chrono>
#include <string>

class TimeCounter {
 public:
  // Starts (or restarts) the watch.
  void Start();
  // Stops it; Seconds() then gives the time from Start to Stop. Stop may be
  // called again later to take a newer reading.
  void Stop();
  // Elapsed seconds: to the last Stop, or to now when never stopped.
  double Seconds() const;
  // `count` per elapsed second as text ("1234" from 100 up, "12.34" below),
  // and the same rate in `rate` when given. A zero elapsed time gives the
  // count itself.
  std::string PerSecond(double count, double* rate = nullptr) const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_ = Clock::now();
  Clock::time_point stop_{};
  bool stopped_ = false;
};

// The name with "$DATE$" replaced by the current date (YYYY-MM-DD) and
// "$TIME$" by the current time (HH-MM-SS); neither holds a slash or a colon,
// so the result stays a valid file name. The two other arguments are "".
std::string DateAndTimeMacros(const std::string& name, const std::string& unused1 = "",
                              const std::string& unused2 = "");
