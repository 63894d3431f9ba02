// Small builders of answer JSON for the access area's tests.
#ifndef VELTO_TESTS_CLIENT_ACCESS_ACCESS_TEST_JSON_H_
#define VELTO_TESTS_CLIENT_ACCESS_ACCESS_TEST_JSON_H_

#include <cstddef>
#include <string>
#include <utility>

#include "client/core/json_value.h"

namespace velto::testing {

// `count` copies of a two-byte character, so a cut that counts bytes shows.
inline std::string accented(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "\u00e9";
  return text;
}

// `base` with the members of `extra` set over it.
inline JSONValue merged(JSONValue::Object base, const JSONValue::Object& extra) {
  for (const auto& [key, value] : extra) base.insertOrAssign(key, value);
  return JSONValue(std::move(base));
}

// A readable access line in space `space` for agent `agent` at `level`.
inline JSONValue lineJSON(const std::string& space, const std::string& agent,
                          const std::string& level, const JSONValue::Object& extra = {}) {
  return merged({{"spaceId", space},
                 {"space", "Space " + space},
                 {"agentId", agent},
                 {"agent", "Agent " + agent},
                 {"level", level}},
                extra);
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_ACCESS_ACCESS_TEST_JSON_H_
