/*
 * Holds the strict readers for byte-bounded texts and positive whole numbers, which answer none on
 * a mismatch, and the one throw their callers use to refuse a value.
 */
#include "client/collaboration/internal/collaboration_reading.h"

#include <cmath>

#include "client/core/velto_error.h"

namespace velto::collaboration_internal {

std::optional<std::string> bytesString(JSONValueRef value, std::size_t min, std::size_t max) {
  const auto text = value.string();
  if (!text || !hasBytes(*text, min, max)) return std::nullopt;
  return std::string(*text);
}

std::optional<std::int64_t> positiveWhole(JSONValueRef value, std::int64_t max) {
  const auto number = value.number();
  if (!number || !std::isfinite(*number) || std::trunc(*number) != *number) return std::nullopt;
  // Compared as doubles first: max is at most 2^53 - 1, which a double holds exactly.
  if (*number <= 0 || *number > static_cast<double>(max)) return std::nullopt;
  // The cast is well defined because the checks above leave only a whole number from 1 to max.
  return static_cast<std::int64_t>(*number);
}

void unreadable(std::string_view name) { throw VeltoError::unreadable(name); }

}  // namespace velto::collaboration_internal
