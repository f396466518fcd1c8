#pragma once
// Programs of the build started as a user starts them, for the tests of the
// real program and of the gallery tool: a child process with its own
// environment, standard output and error captured in files, and a bounded
// wait for its end. Also a private X server (Xvfb) for a real window.

#include <map>
#include <optional>
#include <string>
#include <vector>

struct ChildResult {
  bool exited = false;  // ended by itself within the wait
  int status = -1;      // its exit status when it exited
  std::string out, err;
};

// Runs `program` with `args`. `env` changes the test's own environment: a
// name mapped to a value sets it, mapped to nullopt removes it. Output goes
// to `out_file` and `err_file`. Waits at most `bound_seconds`; a child still
// running then is killed and `exited` stays false.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::optional<std::string>>& env,
                     const std::string& out_file, const std::string& err_file,
                     int bound_seconds);

// The Xvfb program on PATH, or "" when it is not installed.
std::string FindXvfb();

// A private X server on a free display, started with -displayfd and stopped
// when the object goes.
class XServer {
 public:
  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Starts `xvfb` and waits (at most `bound_seconds`) until it names its
  // display. False with `error` set when it does not.
  bool Start(const std::string& xvfb, int bound_seconds, std::string& error);
  // ":N".
  const std::string& Display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};
