/*
 * Takes a page's posted text from raw bytes to a checked envelope, and reads the bodies that the
 * bridges share. PageEnvelope::read settles size, syntax and members in that order and keeps the
 * parsed document, from which body() hands out a reference; the envelope must therefore outlive
 * the reading of its body. A broken rule gives none, without saying which rule it was.
 */
#include "client/world/page_envelope.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"

namespace velto {

bool hasExactKeys(const JSONValue::Object& object, std::initializer_list<std::string_view> keys) {
  // Equal sizes turn "has every key" into "has no other key". This needs distinct `keys`: {"a",
  // "a"} would match an object with "a" and "b".
  return object.size() == keys.size() &&
         std::all_of(keys.begin(), keys.end(),
                     [&object](std::string_view key) { return object.contains(key); });
}

std::optional<std::string> pageID(JSONValueRef value, bool (*rule)(std::string_view)) {
  const auto text = value.string();
  if (!text || !rule(*text)) return std::nullopt;
  return std::string(*text);
}

std::optional<PageReady> PageReady::read(const JSONValue& body) {
  const auto protocol = body["protocol"].intValue();
  auto renderer = reading::stringOfLength(body["renderer"], 1, 80);
  if (!protocol || *protocol < 1 || *protocol > 1000 || !renderer) return std::nullopt;
  return PageReady{*protocol, std::move(*renderer)};
}

std::optional<PageError> PageError::read(const JSONValue& body, std::size_t minWords,
                                         std::size_t maxWords) {
  const auto code = body["code"].string();
  auto words = reading::stringOfLength(body["words"], minWords, maxWords);
  if (!code || !words ||
      std::find(pageErrorCodes.begin(), pageErrorCodes.end(), *code) == pageErrorCodes.end()) {
    return std::nullopt;
  }
  return PageError{std::string(*code), std::move(*words)};
}

// Relies on read having found "body" to be an object; an envelope filled by hand must hold one
// too.
const JSONValue& PageEnvelope::body() const& { return *document["body"]; }

std::optional<PageEnvelope> PageEnvelope::read(std::string_view text, std::string_view key) {
  if (text.empty() || text.size() > textBytes) return std::nullopt;
  auto document = JSONValue::tryParse(text);
  if (!document || document->object() == nullptr ||
      !hasExactKeys(*document->object(), {key, "type", "id", "body"})) {
    return std::nullopt;
  }
  const auto version = (*document)[key].intValue();
  const auto type = (*document)["type"].string();
  auto id = reading::stringOfLength((*document)["id"], 1, 64);
  // An empty optional also differs from 1, so a version that is not a whole number fails here.
  if (version != 1 || !type || type->empty() || !id || (*document)["body"].object() == nullptr) {
    return std::nullopt;
  }
  // The copy is made before the document moves, so it does not depend on what `type` refers to.
  std::string typeText(*type);
  return PageEnvelope{std::move(*id), std::move(typeText), std::move(*document)};
}

}  // namespace velto
