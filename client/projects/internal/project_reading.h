// Small pieces shared by the readers of project answers: texts of string members, the
// integer rule of counts, flags, and the check that a value is an object with members.
// Internal to client/projects.
//
// Not for callers outside the readers: the records' own headers are the interface.
#ifndef VELTO_CLIENT_PROJECTS_INTERNAL_PROJECT_READING_H_
#define VELTO_CLIENT_PROJECTS_INTERNAL_PROJECT_READING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/text.h"

namespace velto::projects_internal {

// The text of a member that is a JSON string, copied (any, also empty); none otherwise.
[[nodiscard]] inline std::optional<std::string> stringOf(JSONValueRef value) {
  if (const auto text = value.string()) return std::string(*text);
  return std::nullopt;
}

// A JSON string that is not empty, as sent; none otherwise.
[[nodiscard]] inline std::optional<std::string> nonEmptyString(JSONValueRef value) {
  const auto text = value.string();
  if (!text || text->empty()) return std::nullopt;
  return std::string(*text);
}

// A JSON string of `min` to `max` characters (grapheme clusters), as sent; none otherwise.
[[nodiscard]] inline std::optional<std::string> stringOfLength(JSONValueRef value, std::size_t min,
                                                               std::size_t max) {
  const auto text = value.string();
  if (!text) return std::nullopt;
  const std::size_t count = text::characterCount(*text);
  if (count < min || count > max) return std::nullopt;
  return std::string(*text);
}

// Whether `value` is a JSON object with at least one member.
[[nodiscard]] inline bool isFilledObject(JSONValueRef value) {
  const JSONValue::Object* object = value.object();
  return object != nullptr && !object->empty();
}

// A JSON boolean's value; false for anything else.
[[nodiscard]] inline bool flag(JSONValueRef value) { return value.boolValue().value_or(false); }

// The count rule: a whole number below 9e15 in magnitude, a negative one raised to 0; 0 for
// anything else or a missing member.
[[nodiscard]] inline std::int64_t count(JSONValueRef value) {
  const auto number = value.intValue();
  return number && *number > 0 ? *number : 0;
}

// Whether `text` begins with the bytes of `prefix`.
[[nodiscard]] inline bool beginsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace velto::projects_internal

#endif  // VELTO_CLIENT_PROJECTS_INTERNAL_PROJECT_READING_H_
