// The rules the collaboration and session readers share beyond the reading toolkit: texts
// bounded in UTF-8 bytes, whole numbers up to 2^53 - 1, and the unreadable failure.
//
// Not for character bounds or lenient members: client/core/answer_reading.h has those.
#ifndef VELTO_CLIENT_COLLABORATION_INTERNAL_COLLABORATION_READING_H_
#define VELTO_CLIENT_COLLABORATION_INTERNAL_COLLABORATION_READING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto::collaboration_internal {

// The largest whole number a JSON number keeps exactly: 2^53 - 1.
inline constexpr std::int64_t kLargestExactWhole = 9'007'199'254'740'991;

// Whether `text` has `min` to `max` bytes of UTF-8.
[[nodiscard]] inline bool hasBytes(std::string_view text, std::size_t min, std::size_t max) {
  return text.size() >= min && text.size() <= max;
}

// A JSON string as sent when it has `min` to `max` bytes; none for anything else.
[[nodiscard]] std::optional<std::string> bytesString(JSONValueRef value, std::size_t min,
                                                     std::size_t max);

// A JSON number that is finite, whole, above 0 and at most `max` (up to 2^53 - 1), as an
// integer; none for anything else (a string of digits too). Unlike JSONValue::intValue it
// reads past 9e15.
[[nodiscard]] std::optional<std::int64_t> positiveWhole(JSONValueRef value,
                                                        std::int64_t max = kLargestExactWhole);

// Throws VeltoError unreadable naming `name`.
[[noreturn]] void unreadable(std::string_view name);

}  // namespace velto::collaboration_internal

#endif  // VELTO_CLIENT_COLLABORATION_INTERNAL_COLLABORATION_READING_H_
