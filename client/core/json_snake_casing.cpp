// JSONValue::snakeCasingKeys: the key rewriting the thread readers apply to blocks and
// messages whose keys may arrive in camelCase.
#include <unicode/uchar.h>

#include <algorithm>

#include "client/core/json_value.h"
#include "client/core/snake_cased_key.h"
#include "client/core/text.h"

namespace velto {

namespace {

// Whether a whole character (grapheme cluster) is upper case: a one-scalar character whose
// scalar has the Unicode Uppercase property; otherwise one that upper-casing leaves unchanged
// and lower-casing changes. The text module has no Uppercase property test, so ICU answers it.
bool isUppercaseCharacter(std::string_view character) {
  const text::DecodedScalar first = text::decodeScalar(character, 0);
  if (first.length == character.size()) {
    return u_hasBinaryProperty(static_cast<UChar32>(first.scalar), UCHAR_UPPERCASE) != 0;
  }
  return text::uppercased(character) == character && text::lowercased(character) != character;
}

// camelCase to snake_case (see snakeCasingKeys).
bool snakeCased(std::string_view key, std::string& out) {
  if (text::isASCII(key)) {
    if (std::none_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      return false;
    }
    out.reserve(key.size() + 4);
    for (const char c : key) {
      if (c >= 'A' && c <= 'Z') {
        out.push_back('_');
        out.push_back(static_cast<char>(c - 'A' + 'a'));
      } else {
        out.push_back(c);
      }
    }
    return true;
  }
  std::string_view rest = key;
  while (!rest.empty()) {
    std::string_view character = text::prefixCharacters(rest, 1);
    if (character.empty()) character = rest.substr(0, text::decodeScalar(rest, 0).length);
    if (isUppercaseCharacter(character)) {
      out.push_back('_');
      out += text::lowercased(character);
    } else {
      out += character;
    }
    rest.remove_prefix(character.size());
  }
  return out != key;
}

}  // namespace

std::string snakeCasedKey(std::string_view key) {
  std::string out;
  if (!snakeCased(key, out)) return std::string(key);
  return out;
}

JSONValue JSONValue::snakeCasingKeys() const { return rewritingKeys(*this, &snakeCased); }

}  // namespace velto
