// Tool: the name of one tool of the Core server's tool-call protocol ("velto_agent_list"),
// the last segment of the route "/agent/api/v1/<name>".
//
// Not the call itself: client/core/tool_client.h sends tools.
#ifndef VELTO_CLIENT_CORE_TOOL_H_
#define VELTO_CLIENT_CORE_TOOL_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace velto {

// A tool's name. Compared and hashed by `rawValue`. Thread safety: immutable once made.
// Copy cost: one short string.
struct Tool {
  // The name as given, whether or not it follows the rule below.
  std::string rawValue;

  // The tool named `rawValue`. Precondition "a tool's name is velto_<words>, not " followed
  // by the name: the name is "velto_" and one or more of "a"-"z" and "_". A broken rule is
  // only reported; the tool is made from the given text and the server decides.
  explicit Tool(std::string rawValue);
  // The same, from a literal: Tool t = "velto_directory";
  Tool(const char* rawValue) : Tool(std::string(rawValue)) {}  // NOLINT: implicit on purpose

  // Whether `name` follows the tool-name rule.
  [[nodiscard]] static bool isName(std::string_view name) noexcept;

  friend bool operator==(const Tool&, const Tool&) = default;
};

}  // namespace velto

template <>
struct std::hash<velto::Tool> {
  std::size_t operator()(const velto::Tool& tool) const noexcept {
    return std::hash<std::string>{}(tool.rawValue);
  }
};

#endif  // VELTO_CLIENT_CORE_TOOL_H_
