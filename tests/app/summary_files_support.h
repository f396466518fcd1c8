#pragma once
// Reading the summary files of a console run with real parsers, for the
// tests: nlohmann's JSON parser and libxml2 (no recovery: a file that is not
// well-formed does not parse).

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The JSON file at `path`; a "parse error" string value when it does not
// parse (invalid UTF-8 included), so that the test's expectations name it.
nlohmann::json ParseJsonFile(const std::string& path);

// One <testcase> of a JUnit file: its suite's name, its name, and the
// message of its <failure> or <error> ("" when it has none).
struct JUnitCase {
  std::string suite, name, failure, error;
};

struct JUnitFile {
  bool wellFormed = false;
  std::string parseError;  // libxml2's message when it did not parse
  long tests = 0, failures = 0, errors = 0;  // the <testsuites> attributes
  std::vector<JUnitCase> cases;
};

JUnitFile ParseJUnitFile(const std::string& path);
