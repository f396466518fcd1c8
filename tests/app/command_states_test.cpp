/*
 * Checks EnabledCommands against a table that gives the wanted state of each command for each mix
 * of connected and running. The function is called once per mix, and each table row then picks its
 * own field out of the four results through a member pointer. A final size check ties the table to
 * the struct, so the two have to grow together.
 */
#include "app/command_states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each command with its expected state in the four combinations of
// connected and running.
struct Row {
  const char* name;
  // Selects the field this row is about, so one loop can test them all without naming them.
  bool CommandStates::*member;
  bool idle_unconnected;
  bool idle_connected;
  bool running_unconnected;
  bool running_connected;
};

// Only connect and disconnect depend on the connection. A run turns everything off except stop,
// which is on only then.
const std::vector<Row> kRows = {
    {"connect", &CommandStates::connect, true, false, false, false},
    {"disconnect", &CommandStates::disconnect, false, true, false, false},
    {"new", &CommandStates::newProject, true, true, false, false},
    {"load", &CommandStates::loadProject, true, true, false, false},
    {"recent files", &CommandStates::recentFiles, true, true, false, false},
    {"save", &CommandStates::saveProject, true, true, false, false},
    {"save as", &CommandStates::saveProjectAs, true, true, false, false},
    {"run verification", &CommandStates::runVerification, true, true, false, false},
    {"run cleaning", &CommandStates::runCleaning, true, true, false, false},
    {"run one rule", &CommandStates::runOneRule, true, true, false, false},
    {"stop", &CommandStates::stop, false, false, true, true},
    {"properties page", &CommandStates::propertiesPage, true, true, false, false},
    {"report pages", &CommandStates::reportPages, true, true, false, false},
    {"sql console", &CommandStates::sqlConsole, true, true, false, false},
    {"rule editing", &CommandStates::ruleEditing, true, true, false, false},
    {"project report", &CommandStates::projectReport, true, true, false, false},
};

TEST(CommandStatesTest, EachCommandByConnectionAndRunningState) {
  const CommandStates iu = EnabledCommands(false, false);
  const CommandStates ic = EnabledCommands(true, false);
  const CommandStates ru = EnabledCommands(false, true);
  const CommandStates rc = EnabledCommands(true, true);
  for (const Row& r : kRows) {
    // Adds the command's name to a failure, which would otherwise show only the shared loop lines.
    SCOPED_TRACE(r.name);
    EXPECT_EQ(iu.*r.member, r.idle_unconnected);
    EXPECT_EQ(ic.*r.member, r.idle_connected);
    EXPECT_EQ(ru.*r.member, r.running_unconnected);
    EXPECT_EQ(rc.*r.member, r.running_connected);
  }
  // Every field of the struct is in the table: a new command cannot be
  // added without deciding its states here.
  EXPECT_EQ(sizeof(CommandStates), kRows.size() * sizeof(bool));
}

}  // namespace
