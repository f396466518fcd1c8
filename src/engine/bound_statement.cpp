/*
 * Wraps plain texts as statements whose `sql` stays empty, so Bound() is false.
 */
#include "engine/bound_statement.h"

std::vector<BoundStatement> TextStatements(const std::vector<std::string>& texts) {
  std::vector<BoundStatement> out(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) out[i].text = texts[i];
  return out;
}
