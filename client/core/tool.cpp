/*
 * Checks a tool name's form as the value is built, with a test callers can also run alone.
 */
#include "client/core/tool.h"

#include <utility>

#include "contract/check.h"

namespace velto {

Tool::Tool(std::string rawValue) : rawValue(std::move(rawValue)) {
  // `this->` matters: the parameter of the same name was already moved from.
  VELTO_PRE(isName(this->rawValue), "a tool's name is velto_<words>, not " + this->rawValue);
}

bool Tool::isName(std::string_view name) noexcept {
  constexpr std::string_view prefix = "velto_";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  for (const char c : name.substr(prefix.size())) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

}  // namespace velto
