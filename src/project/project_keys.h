#pragma once
// The keys a project file may hold, and the entries of a file that are none
// of them: a misspelt key ("colChek") loads as a missing one, so the rule
// silently runs with a default. The known keys are taken from what
// SaveProjectFile writes (project_file.h), never from a list of their own,
// so that a key added there is known here at once.
//
// Known: in the section before any other, the entries of the stored
// connection ("Connection.dsType" ...) and of its cluster nodes
// ("Connection.nodes" and "Connection.node0" up to the stored count, as
// project/cluster_nodes.h reads them); in "General", the project properties
// and "Items"; in "Rule<n>", the keys of Rule::Save with the rule's own
// numbered names ("CustomConn<n>.dsType" ..., even where CustomConn is 0),
// and "Key0" up to the key count the loader reads for the stored "nKeys". A section of another name is
// reported as a whole (nearest: "General" or "Rule<n>").

#include <string>
#include <vector>

// One entry of the file that the loader does not read.
struct UnknownProjectKey {
  std::string section;  // "" for the entries before the first section
  std::string key;      // "" when the whole section is unknown
  std::string nearest;  // the closest known key (or section); "" when none is close
  int32_t ruleNumber = 0;  // n of a "Rule<n>" section, else 0
  // Why a well-formed key is not read ("nKeys is 1": a key entry beyond the
  // rule's stored count); "" when it is simply not a key.
  std::string note;
};

// The unknown entries of the project file at `path`, in file order. A file
// that cannot be read gives none (loading reports that itself).
std::vector<UnknownProjectKey> FindUnknownProjectKeys(const std::string& path);

// The one-line description of `k`: "unknown key 'colChek' in section
// [Rule1] (did you mean 'colCheck'?)".
std::string DescribeUnknownKey(const UnknownProjectKey& k);

// The candidate closest to `name` by edit distance (letters compared without
// regard to case, a case difference still counts a little), when it is close
// enough to be a likely misspelling: at most a third of the longer name's
// length, and at least 1, edits away. "" when none is.
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates);
