// Small pieces shared by the readers of memory answers: the bound on lists whose rules give
// none, strict reading of a list of records under a key, and the text of a member that is a
// JSON string. Internal to client/memory.
//
// Not for callers outside the readers: the records' own headers are the interface.
#ifndef VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_READING_H_
#define VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_READING_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"

namespace velto::memory_internal {

// The most elements read from a list of a memory answer whose own rules give no bound.
// Elements past it are never read, so they can neither fail the answer nor be counted.
inline constexpr std::size_t listBound = 1000;

// The text of a member that is a JSON string, copied; none for anything else.
[[nodiscard]] inline std::optional<std::string> stringOf(JSONValueRef value) {
  if (const auto text = value.string()) return std::string(*text);
  return std::nullopt;
}

// A reference to the value `value` holds; absent when it holds none.
[[nodiscard]] inline JSONValueRef refTo(const std::optional<JSONValue>& value) {
  if (value) return JSONValueRef(*value);
  return JSONValueRef();
}

// The first `bound` elements of the array `list`, each decoded as T through its stored form.
// Throws DecodingError when `list` is not an array or an element read fails.
template <typename T>
[[nodiscard]] std::vector<T> decodeItems(const JSONValue& list, StoredPath& path,
                                         std::size_t bound = listBound) {
  const JSONValue::Array* items = list.array();
  if (items == nullptr) stored_form_internal::mismatch(path, "an array", list);
  std::vector<T> out;
  const std::size_t count = items->size() < bound ? items->size() : bound;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    stored_form_internal::PathStep step(path, i);
    out.push_back(decodeStored<T>((*items)[i], path));
  }
  return out;
}

// The member under `key` of the object `value`, or nullptr when it is missing or null.
[[nodiscard]] inline const JSONValue* presentMember(const JSONValue& value, std::string_view key) {
  const JSONValue::Object* object = value.object();
  if (object == nullptr) return nullptr;
  const JSONValue* member = object->find(key);
  return member == nullptr || member->isNull() ? nullptr : member;
}

// The list under `key` of the object `value`, read as decodeItems does. Throws DecodingError
// when the key is missing (keyNotFound) or null (valueNotFound) and as decodeItems does.
template <typename T>
[[nodiscard]] std::vector<T> requiredItems(const JSONValue& value, StoredPath& path,
                                           std::string_view key) {
  const JSONValue::Object* object = value.object();
  if (object == nullptr) stored_form_internal::mismatch(path, "an object", value);
  const JSONValue* member = object->find(key);
  if (member == nullptr) {
    path.fail(DecodingError::Kind::keyNotFound,
              "No value associated with key \"" + std::string(key) + "\".");
  }
  stored_form_internal::PathStep step(path, key);
  if (member->isNull()) {
    path.fail(DecodingError::Kind::valueNotFound, "Expected a value but found null instead.");
  }
  return decodeItems<T>(*member, path);
}

// The list under `key` of the object `value` read as decodeItems does; none when the key is
// missing or null.
template <typename T>
[[nodiscard]] std::optional<std::vector<T>> optionalItems(const JSONValue& value, StoredPath& path,
                                                          std::string_view key) {
  const JSONValue* member = presentMember(value, key);
  if (member == nullptr) return std::nullopt;
  stored_form_internal::PathStep step(path, key);
  return decodeItems<T>(*member, path);
}

// Whether the first two characters (grapheme clusters) of `text` are the two ASCII
// characters of `prefix` ("a/", "o/", "v/"): a combining mark after the "/" makes another
// character, so "a/\u0301x" does not begin with "a/".
[[nodiscard]] inline bool beginsWith(std::string_view text, std::string_view prefix) {
  return text::prefixCharacters(text, 2) == prefix;
}

// `text` when it has 1 to `max` characters (grapheme clusters); none otherwise. The
// continuations a server sends are bounded with it to what the next call of the operation
// accepts, so asking for the next page can never break that call's rules.
[[nodiscard]] inline std::optional<std::string> boundedContinuation(std::optional<std::string> text,
                                                                    std::size_t max) {
  if (!text || text->empty() || text::characterCount(*text) > max) return std::nullopt;
  return text;
}

}  // namespace velto::memory_internal

#endif  // VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_READING_H_
