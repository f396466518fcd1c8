#pragma once
// SessionPort: what the project commands need of the two database sessions
// (MainSession and LookupSession): whether they are connected, their
// connection, and replacing that connection when a project is loaded.

#include <string>

#include "project/connection.h"

class SessionPort {
 public:
  virtual ~SessionPort() = default;

  // True while MainSession is connected.
  virtual bool Connected() const = 0;
  // MainSession's connection description.
  virtual CONN_INFO Connection() const = 0;
  // Switches both sessions to `info`: new sessions of its data-source type
  // when that differs (type 0 when none can be made for it), then disconnect
  // and connect MainSession with `info` and LookupSession with MainSession's
  // connection. Whether the connection succeeds is not reported.
  virtual void Replace(const CONN_INFO& info) = 0;
  // The text of MainSession's connection for the status line.
  virtual std::string Describe() const = 0;
  // Why the last Replace left the sessions unconnected (without passwords);
  // "" when unknown.
  virtual std::string LastError() const { return std::string(); }
  // Disconnects both sessions.
  virtual void Disconnect() {}
};
