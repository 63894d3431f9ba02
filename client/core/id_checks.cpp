#include "client/core/id_checks.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "client/core/text.h"

namespace velto {
namespace {

#if defined(__SSE2__)
// The places among 16 bytes from `at` that are hex digits, a bit each.
unsigned hexDigitPlaces(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // Bytes from 0x80 compare as negative and so fail both ranges.
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                      _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
  const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                       _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
}
#else
constexpr bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
#endif

}  // namespace

bool isUUIDString(std::string_view text) {
  if (text.size() != 36) return false;
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
#if defined(__SSE2__)
  // Ids are read by the thousand: the 36 places are checked 16 at a time, in three
  // overlapping loads (0-15, 16-31, 20-35), the hyphen places left out of each.
  const char* const at = text.data();
  return (hexDigitPlaces(at) | (1u << 8 | 1u << 13)) == 0xFFFF &&
         (hexDigitPlaces(at + 16) | (1u << 2 | 1u << 7)) == 0xFFFF &&
         (hexDigitPlaces(at + 20) | (1u << 3)) == 0xFFFF;
#else
  bool hex = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
    hex &= hyphenPlace || isHexDigit(text[i]);
  }
  return hex;
#endif
}

std::optional<std::string> uuidStringOrNil(std::string_view text) {
  if (!isUUIDString(text)) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> lowercasedUUID(std::string_view text) {
  if (!isUUIDString(text)) return std::nullopt;
  std::string lower(text);
  // Digits and "-" have the 0x20 bit already; it turns "A"-"F" into "a"-"f".
  for (char& c : lower) c = static_cast<char>(c | 0x20);
  return lower;
}

std::optional<std::string> nonEmptyTrimmed(std::string_view text) {
  const std::string_view inner = text::trimmed(text);
  if (inner.empty()) return std::nullopt;
  return std::string(inner);
}

bool containsNonIDCharacter(std::string_view text) {
  for (const char c : text) {
    const bool idCharacter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!idCharacter) return true;
  }
  return false;
}

bool containsNonLowercaseHex(std::string_view text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return true;
  }
  return false;
}

bool containsSpaceOrControl(std::string_view text) {
  for (const char32_t scalar : text::Scalars(text)) {
    if (text::isSpaceSeparator(scalar) || scalar == 0x2028 || scalar == 0x2029 ||
        text::isControl(scalar) || text::isFormat(scalar)) {
      return true;
    }
  }
  return false;
}

}  // namespace velto
