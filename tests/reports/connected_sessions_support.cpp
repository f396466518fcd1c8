/*
 * Connects the shared MainSession and LookupSession to a newly emptied SQLite file and resets both
 * on destruction, so two overlapping objects would disturb each other.
 */
#include <gtest/gtest.h>

#include "common/sessions.h"
#include "reports/connected_sessions.h"
#include "support/temp_dir.h"

ConnectedSessions::ConnectedSessions(const std::string& path) {
  WriteFile(path, "");  // an empty file is an empty database
  CONN_INFO info;
  info.dsType = 0;
  info.connectionString = "Database=" + path;
  EXPECT_EQ(ConnectSessions(info), DbStatus::kOk);
  description_ = "SQLite: " + path;
}

ConnectedSessions::~ConnectedSessions() {
  MainSession.reset();
  LookupSession.reset();
}
