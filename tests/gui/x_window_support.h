#pragma once
// What appears on an X server while a test's program runs there: a watch
// opened on the server before the program starts hears of every top-level
// window created and mapped, however briefly it stays, as the server queues
// the notices for the watch until it reads them.

#include <memory>
#include <string>
#include <vector>

class XWindowWatch {
 public:
  // A top-level window that was mapped (shown), with its size at that time.
  struct Shown {
    int width = 0;
    int height = 0;
  };

  XWindowWatch();
  ~XWindowWatch();
  XWindowWatch(const XWindowWatch&) = delete;
  XWindowWatch& operator=(const XWindowWatch&) = delete;

  // Connects to `display` (":N") and starts watching. False with `error`.
  bool Open(const std::string& display, std::string& error);

  // Reads the notices queued so far: every top-level window mapped since
  // Open, in the order mapped.
  std::vector<Shown> Mapped();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
