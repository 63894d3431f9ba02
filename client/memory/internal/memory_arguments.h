// The rules of the arguments that memory operations share: how long a call may take, an
// optional text of bounded length, words that are not blank, and a page size. Internal to
// client/memory; each operation states its own rule phrases with them.
//
// Not for reading answers (memory_reading.h).
#ifndef VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_ARGUMENTS_H_
#define VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_ARGUMENTS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/text.h"

namespace velto::memory_internal {

// The time-out of every memory tool call, in seconds.
inline constexpr double toolTimeout = 30;

// Absent, or 1 to `max` characters (an empty text is not absent).
[[nodiscard]] inline bool absentOrLength(const std::optional<std::string>& text, std::size_t max) {
  return !text || text::hasCharacterCount(*text, 1, max);
}

// Absent, or from 1 to `max`.
[[nodiscard]] inline bool absentOrPage(std::optional<std::int64_t> limit, std::int64_t max) {
  return !limit || (*limit >= 1 && *limit <= max);
}

// Not blank once trimmed of white space and newlines, and at most `max` characters as given.
[[nodiscard]] inline bool isWords(std::string_view text, std::size_t max) {
  return !text::trimmed(text).empty() && text::characterCount(text) <= max;
}

}  // namespace velto::memory_internal

#endif  // VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_ARGUMENTS_H_
