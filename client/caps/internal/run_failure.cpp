#include "client/caps/internal/run_failure.h"

#include <optional>
#include <string>
#include <utility>

#include "client/core/text.h"
#include "contract/raw_value.h"

namespace velto::caps_internal {

namespace {

bool isSpaceOrTab(char32_t scalar) { return scalar == U' ' || scalar == U'\t'; }

// The code a failed run may carry: the server's own code, except those that speak of the
// person's session or app rather than of the cap.
VeltoError::Code runCode(JSONValueRef code) {
  using C = VeltoError::Code;
  const auto text = code.string();
  const auto named = text ? fromRawValue<C>(*text) : std::nullopt;
  if (!named) return C::upstream;
  switch (*named) {
    case C::unauthorized:
    case C::needsPerson:
    case C::offline:
    case C::unknownTool:
    case C::unreadable:
      return C::upstream;
    default:
      return *named;
  }
}

// `text` when it is not blank, cut to the longest message; else none.
std::optional<std::string> shown(std::string_view text) {
  if (text::trimmed(text).empty()) return std::nullopt;
  return std::string(text::prefixCharacters(text, kLongestRunMessage));
}

}  // namespace

VeltoError runFailure(JSONValueRef error, std::optional<std::string_view> fallback) {
  std::optional<std::string> message;
  if (const auto words = error["message"].string()) {
    message = shown(text::trimmedWhere(words->substr(0, words->find('\n')), isSpaceOrTab));
  }
  if (!message) {
    if (const auto words = error.string()) message = shown(text::trimmed(*words));
  }
  const VeltoError::Code code = runCode(error["code"]);
  if (!message) message = std::string(fallback.value_or(VeltoError::defaultMessage(code)));
  return VeltoError(code, std::move(*message));
}

void throwIfNotOK(const JSONValue& answer, std::optional<std::string_view> fallback) {
  if (answer["ok"].boolValue() == false) throw runFailure(answer["error"], fallback);
}

}  // namespace velto::caps_internal
