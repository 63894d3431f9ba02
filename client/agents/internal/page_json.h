// The reading rules of the agents page, the computer page and their rows: trimmed texts
// within a bound, ids without white space, flags, site paths and the default paths built
// from an id. Internal to client/agents.
//
// Not for callers outside the area: the records' own headers are the interface.
#ifndef VELTO_CLIENT_AGENTS_INTERNAL_PAGE_JSON_H_
#define VELTO_CLIENT_AGENTS_INTERNAL_PAGE_JSON_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto::agents_internal {

// A JSON string trimmed of white space and newlines, when 1 to `max` characters remain.
[[nodiscard]] std::optional<std::string> pageText(JSONValueRef value, std::size_t max);

// pageText of at most 200 characters holding no white space or newline anywhere.
[[nodiscard]] std::optional<std::string> pageID(JSONValueRef value);

// Whether the value is the JSON boolean true.
[[nodiscard]] bool flag(JSONValueRef value);

// pageText of at most `max` characters that is a path on the server's own site
// (isSitePath); none otherwise, so the caller's default applies.
[[nodiscard]] std::optional<std::string> sitePathText(JSONValueRef value, std::size_t max);

// `prefix` followed by `id` percent-encoded as one path segment: the default path of a
// thing named by an id the server sent ("/agents/" + "a/b" gives "/agents/a%2Fb").
[[nodiscard]] std::string pathTo(std::string_view prefix, std::string_view id);

}  // namespace velto::agents_internal

#endif  // VELTO_CLIENT_AGENTS_INTERNAL_PAGE_JSON_H_
