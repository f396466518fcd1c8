/*
 * Maps the two flags to one set of enabled commands: all but Stop need an idle program, and of
 * Connect and Disconnect at most one is enabled, neither during a run.
 */
#include "app/command_states.h"

CommandStates EnabledCommands(bool connected, bool running) {
  const bool idle = !running;
  CommandStates s;
  s.connect = idle && !connected;
  s.disconnect = idle && connected;
  s.newProject = idle;
  s.loadProject = idle;
  s.recentFiles = idle;
  // Saving commits the rule lists into the collection the run reads.
  s.saveProject = idle;
  s.saveProjectAs = idle;
  s.runVerification = idle;
  s.runCleaning = idle;
  s.runOneRule = idle;
  s.stop = running;
  s.propertiesPage = idle;
  s.reportPages = idle;
  s.sqlConsole = idle;
  s.ruleEditing = idle;
  s.projectReport = idle;
  return s;
}
