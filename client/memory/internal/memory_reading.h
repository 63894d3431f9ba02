// The rules of memory answers that are memory's own: the bound on lists whose rules give
// none, the two-character prefix of a handle, and the bound on a continuation the server
// sends. Internal to client/memory; members are read with client/core/answer_reading.h and
// the stored forms.
//
// Not for callers outside the readers: the records' own headers are the interface.
#ifndef VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_READING_H_
#define VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_READING_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/answer_reading.h"
#include "client/core/text.h"

namespace velto::memory_internal {

// The most elements read from a list of a memory answer whose own rules give no bound.
// Elements past it are never read, so they can neither fail the answer nor be counted.
inline constexpr std::size_t listBound = 1000;

// Whether the first two characters (grapheme clusters) of `text` are the two ASCII
// characters of `prefix` ("a/", "o/", "v/"): a combining mark after the "/" makes another
// character, so "a/\u0301x" does not begin with "a/".
[[nodiscard]] inline bool beginsWith(std::string_view text, std::string_view prefix) {
  return text::prefixCharacters(text, 2) == prefix;
}

// `text` when it has 1 to `max` characters; none otherwise. The continuations a server
// sends are bounded with it to what the next call of the operation accepts, so asking for
// the next page can never break that call's rules.
[[nodiscard]] inline std::optional<std::string> boundedContinuation(std::optional<std::string> text,
                                                                    std::size_t max) {
  if (!text || !reading::hasCharacters(*text, 1, max)) return std::nullopt;
  return text;
}

}  // namespace velto::memory_internal

#endif  // VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_READING_H_
