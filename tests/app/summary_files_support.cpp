/*
 * Turns a JSON or JUnit file into values that a test can compare, with parse failures returned as
 * data instead of thrown or printed. The JUnit reader loads the file into a libxml2 tree, walks
 * testsuites, testsuite and testcase by element name, and copies the attributes out before it
 * frees the tree.
 */
#include "app/summary_files_support.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>

#include "support/temp_dir.h"

nlohmann::json ParseJsonFile(const std::string& path) {
  try {
    return nlohmann::json::parse(ReadFile(path));
  } catch (const nlohmann::json::exception& e) {
    return std::string("parse error: ") + e.what();
  }
}

namespace {

std::string Attribute(xmlNode* node, const char* name) {
  // xmlGetProp returns a copy that the caller must free, or null for an absent attribute, which
  // reads as "" here.
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return "";
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool Named(xmlNode* node, const char* name) {
  // The type check skips the text nodes that line breaks between elements leave among the
  // children.
  return node->type == XML_ELEMENT_NODE &&
         xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

void SilentErrors(void*, const char*, ...) {}

}  // namespace

JUnitFile ParseJUnitFile(const std::string& path) {
  JUnitFile out;
  const std::string bytes = ReadFile(path);
  // This handler is global to libxml2 and stays set after the return.
  xmlSetGenericErrorFunc(nullptr, SilentErrors);
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), path.c_str(), nullptr,
                              XML_PARSE_NONET);
  if (!doc) {
    const xmlError* e = xmlGetLastError();
    out.parseError = e && e->message ? e->message : "not well-formed";
    return out;
  }
  out.wellFormed = true;
  xmlNode* root = xmlDocGetRootElement(doc);
  // With another root the file still counts as well-formed, but the totals stay 0 and cases stays
  // empty.
  if (root && Named(root, "testsuites")) {
    out.tests = std::atol(Attribute(root, "tests").c_str());
    out.failures = std::atol(Attribute(root, "failures").c_str());
    out.errors = std::atol(Attribute(root, "errors").c_str());
    for (xmlNode* suite = root->children; suite; suite = suite->next) {
      if (!Named(suite, "testsuite")) continue;
      for (xmlNode* tc = suite->children; tc; tc = tc->next) {
        if (!Named(tc, "testcase")) continue;
        JUnitCase c{Attribute(suite, "name"), Attribute(tc, "name"), "", ""};
        for (xmlNode* e = tc->children; e; e = e->next) {
          if (Named(e, "failure")) c.failure = Attribute(e, "message");
          if (Named(e, "error")) c.error = Attribute(e, "message");
        }
        out.cases.push_back(std::move(c));
      }
    }
  }
  xmlFreeDoc(doc);
  return out;
}
