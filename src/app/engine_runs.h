#pragma once
// The runs a console run starts, over one Runner that lives from the first
// run to the end of the program (so the value library is opened once).
//
// Report file names of the project properties that are relative are taken
// relative to the project file's folder, as the database path is: a project
// and its reports can move together.

#include <string>

#include "app/console_run.h"

// Cleaning and verification runs over the model's rules, with the model's
// settings, UI services and library path. Each records in the project
// properties its last report only when it wrote the report.
ConsoleRuns MakeEngineRuns();

// `report` made absolute against the folder of `project_path` when it is
// relative and the project has a path; otherwise unchanged. An empty name
// stays empty (no report).
std::string ResolveReportPath(const std::string& project_path, const std::string& report);
