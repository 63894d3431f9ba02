// The reading rules that the readers of the waiting area share: a text trimmed within a bound
// of characters, a site path, a point in time, and a count of characters that never walks a
// long text whole. Internal to client/waiting.
//
// Not for callers outside the area: the records' own headers are the interface.
#ifndef VELTO_CLIENT_WAITING_INTERNAL_WAITING_JSON_H_
#define VELTO_CLIENT_WAITING_INTERNAL_WAITING_JSON_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto::waiting_internal {

// Whether `text` has `min` to `max` characters (grapheme clusters). Walks at most max + 1
// characters, so a huge text costs no more than a short one.
[[nodiscard]] bool hasCharacters(std::string_view text, std::size_t min, std::size_t max);

// A JSON string trimmed of white space and newlines at both ends, when 1 to `max`
// characters remain; none for anything else.
[[nodiscard]] std::optional<std::string> textOf(JSONValueRef value, std::size_t max);

// VeltoTime::date of a JSON string; none for any other value.
[[nodiscard]] std::optional<Date> instantOf(JSONValueRef value);

// The longest site path, in characters.
inline constexpr std::size_t kMaxSitePath = 2000;

// A JSON string taken unchanged (not trimmed) when it is a path on the server's own site:
// it begins with "/" but not with "//" or "/\", has at most 2000 characters and holds no
// white space, newline, control or format character. None for anything else.
[[nodiscard]] std::optional<std::string> sitePath(JSONValueRef value);

// Whether any scalar of `text` is white space or a newline.
[[nodiscard]] bool holdsWhiteSpace(std::string_view text);

}  // namespace velto::waiting_internal

#endif  // VELTO_CLIENT_WAITING_INTERNAL_WAITING_JSON_H_
