#pragma once
// The project file (*.vdp): the stored connection, the project properties
// and the rules, written through the keyed store (common/sysreg.h):
//
//   Connection.dsType=0                 only when a connection was open
//   Connection.mode=1
//   Connection.connectionString=Database=shop.db
//   Connection.owner=
//   Connection.nodes=2                  only for a cluster (project/cluster_nodes.h)
//   Connection.node0=...  Connection.node1=...
//   [General]
//   Format1=0  Format2=0  Author=  Note=  VerifyReport=  ClearReport=
//   Items=2                             number of rules
//   [Rule1]                             one section per rule, from 1, with
//   enabled=1 ... nKeys=0               the keys of Rule::Save
//   [Rule2]
//   ...
//
// This module only reads and writes files; the current path, the recent
// files, the sessions and the modified flag belong to the application model.

#include <string>
#include <vector>

#include "project/cluster_nodes.h"
#include "project/connection.h"
#include "project/project_properties.h"
#include "project/rule_collection.h"

class CSysReg;

// What to write. `connection` is null when no connection is open (then no
// "Connection" entries are written).
struct ProjectToSave {
  const CONN_INFO* connection = nullptr;
  const ProjectProperties* properties = nullptr;
  const RuleCollection* rules = nullptr;
  // The cluster nodes of the connection, written with it (nothing without a
  // connection, or when null or empty).
  const ClusterNodes* nodes = nullptr;
};

// Writes the project's entries into `store` (replacing all it held), in the
// layout above. The store is not flushed. SaveProjectFile writes through
// this; the list of known keys (project_keys.h) is read from it.
void WriteProjectEntries(CSysReg& store, const ProjectToSave& project);

// Writes the project to `path`. The file is replaced atomically: until the
// new content is complete on disk the old file stays as it was, and after a
// failure it is untouched. With `backup` the old file (when there is one) is
// first copied to `path` + ".bak", replacing an older backup; a failed
// backup is logged ("Backup project") and the save goes on. Returns false
// and sets `error` when the file could not be written.
bool SaveProjectFile(const std::string& path, const ProjectToSave& project, bool backup,
                     std::string* error);

// What a project file held.
struct LoadedProject {
  CONN_INFO connection;  // default-constructed when the file holds none
  bool hasConnection = false;
  // The connection's cluster nodes (none when the file names none), and one
  // line for each problem of their entries (ClusterNodes::Load).
  ClusterNodes nodes;
  std::vector<std::string> nodeProblems;
  int32_t items = 0;     // the "Items" entry as stored
  // The file could not be read at all, or held lines that are not entries.
  bool unreadable = false;
  int damagedLines = 0;
};

// Reads the project at `path`: `rules` are replaced by the file's rules,
// `properties` read from "General" (see ProjectProperties::Load for
// `console_mode`). Never fails: a missing, damaged or foreign file gives the
// defaults for everything it lacks. "Items" is bounded by EntriesToRead
// (project/numbered.h) against the rule sections stored.
LoadedProject LoadProjectFile(const std::string& path, bool console_mode,
                              ProjectProperties& properties, RuleCollection& rules);
