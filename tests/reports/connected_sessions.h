#pragma once
// ConnectedSessions: MainSession and LookupSession connected to a new, empty
// SQLite file for the life of the object, so that a report shows a real
// connection; destroying it removes both sessions again.

#include <string>

class ConnectedSessions {
 public:
  explicit ConnectedSessions(const std::string& path);
  ~ConnectedSessions();
  ConnectedSessions(const ConnectedSessions&) = delete;
  ConnectedSessions& operator=(const ConnectedSessions&) = delete;

  // What the reports show for it: "SQLite: " and the path.
  const std::string& description() const { return description_; }

 private:
  std::string description_;
};
