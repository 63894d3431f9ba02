// The one text module of the client: lengths, trimming, character tests, canonical
// equivalence and case mapping of UTF-8 text, over ICU with an ASCII fast path.
//
// Not for parsing or formatting: it answers questions about text the client already holds.
// Every function is pure, safe on any thread and never throws; ill-formed UTF-8 is read as
// U+FFFD for each maximal ill-formed subsequence.
#ifndef VELTO_CLIENT_CORE_TEXT_H_
#define VELTO_CLIENT_CORE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace velto::text {

// Whether every byte is below 0x80.
[[nodiscard]] bool isASCII(std::string_view text);

// Characters as a person sees them: extended grapheme clusters.
[[nodiscard]] std::size_t characterCount(std::string_view text);
// Unicode scalars.
[[nodiscard]] std::size_t scalarCount(std::string_view text);
// UTF-16 code units.
[[nodiscard]] std::size_t utf16Count(std::string_view text);

// The first `count` characters (grapheme clusters) of `text`, or all of it.
[[nodiscard]] std::string_view prefixCharacters(std::string_view text, std::size_t count);
// The first `count` Unicode scalars of `text`, or all of it.
[[nodiscard]] std::string_view prefixScalars(std::string_view text, std::size_t count);

// `text` without white space and newlines (Unicode White_Space) at either end.
[[nodiscard]] std::string_view trimmed(std::string_view text);

// Per-scalar tests. White space: Unicode White_Space. Newline: U+000A-000D, U+0085,
// U+2028, U+2029. Control: general category Cc.
[[nodiscard]] bool isWhiteSpace(char32_t scalar);
[[nodiscard]] bool isNewline(char32_t scalar);
[[nodiscard]] bool isControl(char32_t scalar);

}  // namespace velto::text

#endif  // VELTO_CLIENT_CORE_TEXT_H_
