#include "client/core/id_checks.h"

#include <array>

#include "client/core/text.h"

namespace velto {
namespace {

constexpr bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool isUUIDString(std::string_view text) {
  if (text.size() != 36) return false;
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
  // Ids are read by the thousand: every digit place is checked without a branch each.
  static constexpr auto hexDigits = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = isHexDigit(static_cast<char>(c));
    return table;
  }();
  bool hex = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
    hex &= hyphenPlace || hexDigits[static_cast<unsigned char>(text[i])];
  }
  return hex;
}

std::optional<std::string> uuidStringOrNil(std::string_view text) {
  if (!isUUIDString(text)) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> lowercasedUUID(std::string_view text) {
  if (!isUUIDString(text)) return std::nullopt;
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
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
