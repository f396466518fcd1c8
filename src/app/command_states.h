#pragma once
// CommandStates: which of the main window's commands are enabled, decided
// from the connection and the running state alone, so that the toolbar, the
// menus, the pages and the model's own refusals all ask the same function.
//
// While a run is on, every command that would change the sessions or the
// rules under the running scan is disabled: connecting and disconnecting,
// the project commands that replace or commit the rules (New, Load, the
// recent files, Save and Save as), a second run of any kind, the pages that
// commit or read the rules (properties and the reports) and the SQL console.
// Stop is enabled only then. What never touches the run (help, About, the
// tip, the log file commands, the settings and log pages, closing) stays
// enabled.

struct CommandStates {
  bool connect = false;
  bool disconnect = false;
  bool newProject = false;
  bool loadProject = false;
  bool recentFiles = false;
  bool saveProject = false;
  bool saveProjectAs = false;
  bool runVerification = false;  // all rules
  bool runCleaning = false;      // all rules
  bool runOneRule = false;       // the selected verification or cleaning rule
  bool stop = false;
  bool propertiesPage = false;
  bool reportPages = false;  // verification, cleaning and project report
  bool sqlConsole = false;
  bool ruleEditing = false;  // add, modify, drop, enable or disable a rule
  bool projectReport = false;  // Save Project Report to...
};

// The states for a main session that is (`connected`) or is not connected,
// and a run that is (`running`) or is not on. Connect is enabled only
// without a connection, Disconnect only with one; a run without a
// connection stays enabled (it reports the missing connection itself).
CommandStates EnabledCommands(bool connected, bool running);
