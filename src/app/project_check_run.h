#pragma once
// "veldra --check PROJECT.vdp": the project is loaded and connected with its
// stored connection (a relative SQLite path taken from the project's
// folder), and its rules are checked against the database
// (engine/project_check.h) together with the file's unknown keys
// (project/project_keys.h), the problems of its cluster node entries and
// the nodes that cannot be reached (project/cluster_nodes.h). Nothing runs against the data, no report is
// written and the program settings are not changed.
//
// Output: one line per problem on `out`, "rule N (table.column): problem"
// (an unknown key outside a rule section: "project: problem"; line breaks of
// a driver's message become blanks); when there is
// none, "No problems found in PROJECT". A project that cannot be checked at
// all (no such file, not a project, no connection) is one line on `err`
// naming the cause, and every problem is also written to the log.

#include <cstdio>
#include <string>

// Returns the exit status: 0 when no problem was found, 2 otherwise.
// `library_path` is the value library file. Both streams are borrowed.
int RunProjectCheck(const std::string& project_path, const std::string& library_path,
                    std::FILE* out, std::FILE* err);
