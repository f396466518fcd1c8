// The rule preview: a Runner of its own over a collection that holds the one
// rule, scanning the first rows with the run's own per-row steps.

#include "engine/rule_preview.h"

#include "engine/run_outcome.h"
#include "project/rule.h"
#include "project/rule_collection.h"

RulePreview PreviewRule(const Rule& rule, const RunnerHost& host, int32_t row_limit) {
  RuleCollection one;
  Rule copy = rule;
  copy.enabled = 1;
  copy.isVeldra = rule.isVeldra == 1 ? 1 : 0;
  one.Append(copy);

  // Outside a run: no page, no message boxes, no review, no progress.
  const int32_t quiet = 1;
  RunnerHost h;
  h.rules = &one;
  h.mainSession = host.mainSession;
  h.lookupSession = host.lookupSession;
  h.settings = host.settings;
  h.consoleMode = &quiet;
  h.libraryPath = host.libraryPath;
  h.patternLimits = host.patternLimits;
  h.stopRequested = host.stopRequested;

  RulePreview out;
  Runner runner(std::move(h));
  runner.Preview(copy.isVeldra, row_limit, out);
  return out;
}
