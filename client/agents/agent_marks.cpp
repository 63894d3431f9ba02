/*
 * Derives the parts of an avatar mark from text. initials and ground both walk the text by
 * user-visible characters rather than bytes, so an accented letter or a joined emoji stays whole;
 * emoji tests its face as a single such character. The helpers return views into the text they are
 * given, so that text must outlive them.
 */
#include "client/agents/agent_marks.h"

#include <array>
#include <cstddef>
#include <vector>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// The separators besides white space, compared by canonical equivalence.
constexpr std::array<std::string_view, 5> kSeparators{"@", ".", "_", "-", "\u00B7"};

bool isSeparator(std::string_view character) {
  if (character.empty()) return false;
  // The first scalar decides, which makes a CR LF pair, one character here, count as white space.
  if (text::isWhiteSpace(text::decodeScalar(character, 0).scalar)) return true;
  for (const std::string_view separator : kSeparators) {
    if (text::canonicallyEqual(character, separator)) return true;
  }
  return false;
}

// The characters of `text`, in order.
std::vector<std::string_view> charactersOf(std::string_view text) {
  std::vector<std::string_view> characters;
  std::size_t offset = 0;
  if (text::isASCII(text)) {
    // One character per byte, but for CR LF.
    while (offset < text.size()) {
      const std::size_t length =
          text[offset] == '\r' && offset + 1 < text.size() && text[offset + 1] == '\n' ? 2 : 1;
      characters.push_back(text.substr(offset, length));
      offset += length;
    }
    return characters;
  }
  while (offset < text.size()) {
    std::string_view character = text::prefixCharacters(text.substr(offset), 1);
    // Falling back to a single scalar keeps the offset moving when no character is found; an empty
    // piece would loop forever.
    if (character.empty()) character = text.substr(offset, text::decodeScalar(text, offset).length);
    characters.push_back(character);
    offset += character.size();
  }
  return characters;
}

// The first character of the full upper case of `letter`.
std::string capital(std::string_view letter) {
  const std::string upper = text::uppercased(letter);
  return std::string(text::prefixCharacters(upper, 1));
}

// Capital A to F give 0, so the caller must lower-case first, as ground does.
int hexValue(std::string_view character) {
  if (character.size() != 1) return 0;
  const char c = character[0];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

bool isEmojiScalar(char32_t scalar) {
  return scalar == 0x20E3 || scalar == 0xFE0F || (scalar >= 0x1F1E6 && scalar <= 0x1F1FF) ||
         text::hasEmojiPresentation(scalar);
}

}  // namespace

std::string AgentMarks::initials(std::string_view name) {
  std::optional<std::string_view> first;
  std::optional<std::string_view> last;
  bool inWord = false;
  for (const std::string_view character : charactersOf(name)) {
    if (isSeparator(character)) {
      inWord = false;
      continue;
    }
    if (!inWord) {
      if (!first) {
        first = character;
      } else {
        // Overwritten at the start of each later word, so it ends on the last one: "ada king
        // lovelace" sets it to "k", then "l". With one word it stays empty.
        last = character;
      }
    }
    inWord = true;
  }

  // Built by appending: GCC 12 warns (-Wrestrict, falsely) on assigning a literal here.
  std::string result = first ? capital(*first) : std::string(1, '?');
  if (last) result += capital(*last);
  const std::size_t count = text::characterCount(result);
  VELTO_POST(count >= 1 && count <= 2 && text::uppercased(result) == result,
             "one or two graphemes, each its own capital");
  return result;
}

std::int64_t AgentMarks::ground(std::optional<std::string_view> id) {
  const std::string lower = text::lowercased(id.value_or(""));
  std::int64_t sum = 0;
  for (const std::string_view character : charactersOf(lower)) {
    // Reducing at each step gives the same remainder as reducing once at the end and keeps the sum
    // small however long the id is. For "abc" it runs 10 % 6 = 4, (4 + 11) % 6 = 3, (3 + 12) % 6 =
    // 3.
    sum = (sum + hexValue(character)) % 6;
  }
  VELTO_POST(sum >= 0, "one of the six grounds");
  return sum;
}

std::optional<std::string> AgentMarks::emoji(std::optional<std::string_view> face) {
  if (!face) return std::nullopt;
  const std::string_view trimmed = text::trimmed(*face);
  if (trimmed.empty() || text::characterCount(trimmed) != 1 || text::scalarCount(trimmed) > 16) {
    return std::nullopt;
  }
  // One matching scalar is enough, since an emoji can be a sequence whose other scalars don't
  // qualify alone. A plain letter or digit has none and is refused.
  for (const char32_t scalar : text::Scalars(trimmed)) {
    if (isEmojiScalar(scalar)) return std::string(trimmed);
  }
  return std::nullopt;
}

}  // namespace velto
