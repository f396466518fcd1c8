// Feeds arbitrary bytes to the project file reader as a file, then writes
// what it read and reads that again: it must never crash, and a second
// round trip must give the same project. The search for unknown keys reads
// the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "project/project_file.h"
#include "project/project_keys.h"

namespace {

std::string g_dir;

void RemoveDir() {
  for (const char* name : {"/in.vdp", "/out.vdp"}) unlink((g_dir + name).c_str());
  rmdir(g_dir.c_str());
}

std::string TempPath(const char* name) {
  static const std::string dir = [] {
    // tmpfs when there is one: the store syncs every file it writes.
    char shm[] = "/dev/shm/veldra-fuzz-project-XXXXXX";
    char tmpl[] = "/tmp/veldra-fuzz-project-XXXXXX";
    if (const char* s = mkdtemp(shm)) return std::string(s);
    const char* d = mkdtemp(tmpl);
    return std::string(d != nullptr ? d : "/tmp");
  }();
  if (g_dir.empty() && dir != "/tmp") {
    g_dir = dir;
    std::atexit(RemoveDir);
  }
  return dir + "/" + name;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = TempPath("in.vdp");
  std::FILE* f = std::fopen(in.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  ProjectProperties props;
  RuleCollection rules;
  const LoadedProject loaded = LoadProjectFile(in, false, props, rules);
  for (size_t i = 0; i < rules.Count(); ++i) rules.At(i).Describe();
  // The keys the loader did not read, as a console run names them.
  for (const UnknownProjectKey& k : FindUnknownProjectKeys(in)) DescribeUnknownKey(k);

  const std::string out = TempPath("out.vdp");
  Check(SaveProjectFile(out, {loaded.hasConnection ? &loaded.connection : nullptr, &props, &rules},
                        false, nullptr));
  ProjectProperties props2;
  RuleCollection rules2;
  LoadProjectFile(out, false, props2, rules2);
  Check(props2.SameSaved(props));
  Check(rules2.Count() == rules.Count());
  for (size_t i = 0; i < rules.Count(); ++i) {
    Check(rules2.At(i).Differs(rules.At(i)) == 0);
    Check(rules2.At(i).enabled == rules.At(i).enabled);
    Check(rules2.At(i).name == rules.At(i).name);
  }
  return 0;
}
