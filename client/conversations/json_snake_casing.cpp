// JSONValue::snakeCasingKeys and snakeCasedKey: the key rewriting the thread readers apply
// to blocks and messages whose keys may arrive in camelCase.
#include <unicode/uchar.h>

#include <iterator>

#include "client/conversations/snake_cased_key.h"
#include "client/core/json_value.h"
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

}  // namespace

std::string snakeCasedKey(std::string_view key) {
  std::string out;
  out.reserve(key.size() + 4);
  if (text::isASCII(key)) {
    for (const char c : key) {
      if (c >= 'A' && c <= 'Z') {
        out.push_back('_');
        out.push_back(static_cast<char>(c - 'A' + 'a'));
      } else {
        out.push_back(c);
      }
    }
    return out;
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
  return out;
}

JSONValue JSONValue::snakeCasingKeys() const {
  if (const Array* items = array()) {
    Array rewritten;
    rewritten.reserve(items->size());
    for (const JSONValue& item : *items) rewritten.push_back(item.snakeCasingKeys());
    return JSONValue(std::move(rewritten));
  }
  const Object* members = object();
  if (members == nullptr) return *this;

  // Object::fromMembers keeps the last of repeated keys. Listing the rewritten keys in
  // reverse key order and the keys that were already in snake_case after them makes a
  // snake_case key win a collision, and otherwise the first in key order.
  std::vector<Object::Member> changed;
  std::vector<Object::Member> kept;
  for (const auto& [key, value] : *members) {
    std::string snake = snakeCasedKey(key);
    auto& list = snake == key ? kept : changed;
    list.emplace_back(std::move(snake), value.snakeCasingKeys());
  }
  std::vector<Object::Member> ordered(std::make_move_iterator(changed.rbegin()),
                                      std::make_move_iterator(changed.rend()));
  ordered.insert(ordered.end(), std::make_move_iterator(kept.begin()),
                 std::make_move_iterator(kept.end()));
  return JSONValue(Object::fromMembers(std::move(ordered)));
}

}  // namespace velto
