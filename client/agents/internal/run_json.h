// The reading rules that the run, card and placement readers of the agents area share: texts
// trimmed or kept as sent within a bound, UUID ids, and times. Internal to client/agents.
//
// Not for callers outside the area: the records' own headers are the interface.
#ifndef VELTO_CLIENT_AGENTS_INTERNAL_RUN_JSON_H_
#define VELTO_CLIENT_AGENTS_INTERNAL_RUN_JSON_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto::agents_internal {

// Whether `text` has `min` to `max` characters (grapheme clusters).
[[nodiscard]] bool hasCharacters(std::string_view text, std::size_t min, std::size_t max);

// Whether any scalar of `text` is white space or a newline.
[[nodiscard]] bool holdsWhiteSpace(std::string_view text);

// A JSON string trimmed of white space and newlines, when 1 to `max` characters remain.
[[nodiscard]] std::optional<std::string> trimmedText(JSONValueRef value, std::size_t max);

// A JSON string as sent, when its trimmed form is not empty and it has at most `max`
// characters as sent.
[[nodiscard]] std::optional<std::string> boundedText(JSONValueRef value, std::size_t max);

// A JSON string that, trimmed, has 1 to 200 characters, holds no white space or newline and
// is a UUID: the trimmed text lower-cased.
[[nodiscard]] std::optional<std::string> uuidID(JSONValueRef value);

// A JSON string that, trimmed, has 1 to 200 characters and holds no white space or newline:
// the trimmed text; an answer, a reason or a card's raw word.
[[nodiscard]] std::optional<std::string> wordText(JSONValueRef value, std::size_t max);

// VeltoTime::date of a JSON string; none for any other value.
[[nodiscard]] std::optional<Date> timeOf(JSONValueRef value);

// AgentTime::date of a JSON string; none for any other value.
[[nodiscard]] std::optional<Date> agentTimeOf(JSONValueRef value);

// A whole number (JSONValue::intValue) that is not negative.
[[nodiscard]] std::optional<std::int64_t> countOf(JSONValueRef value);

// Whether `text` reads as a URL reference: only the characters RFC 3986 allows (ASCII
// letters, digits, "-._~", ":/?#[]@", "!$&'()*+,;=") and "%" followed by two hexadecimal
// digits. Spaces, controls, non-ASCII bytes, "<>\"{}|\\^`" and stray "%" fail it.
[[nodiscard]] bool parsesAsURL(std::string_view text);

// The answers a card offers: the ids of the objects among the first 16 "options" (a whole
// number as its digits, or a string trimmed and not empty) and the strings among the first
// 16 "actions", as sent.
[[nodiscard]] std::vector<std::string> offeredAnswers(JSONValueRef card);

// Whether `card` is an offer of `kind`: the display text of "kind", else of "type", is
// `kind`, and the display text of "source" is neither "edge" nor "velto".
[[nodiscard]] bool isOfferOf(JSONValueRef card, std::string_view kind);

}  // namespace velto::agents_internal

#endif  // VELTO_CLIENT_AGENTS_INTERNAL_RUN_JSON_H_
