/*
 * Adapts the text rules of run_json.h for page rows, adding a site-path test, a strict boolean and
 * a builder of default paths.
 */
#include "client/agents/internal/page_json.h"

#include "client/agents/internal/run_json.h"
#include "client/core/site_path.h"
#include "client/core/url_encoding.h"

namespace velto::agents_internal {

std::optional<std::string> pageText(JSONValueRef value, std::size_t max) {
  return trimmedText(value, max);
}

std::optional<std::string> pageID(JSONValueRef value) { return wordText(value, 200); }

// The comparison is with an optional, so an absent value gives false just as a JSON false does.
bool flag(JSONValueRef value) { return value.boolValue() == true; }

std::optional<std::string> sitePathText(JSONValueRef value, std::size_t max) {
  auto path = trimmedText(value, max);
  if (path && !isSitePath(*path)) return std::nullopt;
  return path;
}

std::string pathTo(std::string_view prefix, std::string_view id) {
  return std::string(prefix) + percentEncodePathSegment(id);
}

}  // namespace velto::agents_internal
