// PageEnvelope: the first reading of a text that a web-drawn view's page posted (the world
// map, the memory map, the work board): the envelope every page message shares, up to its
// body. Each bridge reads the body by its own message table.
//
// Not the bridges' messages (world_page_message.h, memory_page_message.h,
// working_page_message.h) and not the host's envelope (host_envelope.h).
#ifndef VELTO_CLIENT_WORLD_PAGE_ENVELOPE_H_
#define VELTO_CLIENT_WORLD_PAGE_ENVELOPE_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/core/json_value.h"

namespace velto {

// A posted text read as far as its envelope. A value; the body is read from the document.
struct PageEnvelope {
  // The most UTF-8 bytes of one posted text.
  static constexpr std::size_t textBytes = 4'000'000;

  std::string id;     // the page's message id, 1 to 64 characters
  std::string type;   // not empty
  JSONValue document; // the whole text

  // The body object of the document.
  [[nodiscard]] const JSONValue& body() const&;
  const JSONValue& body() const&& = delete;  // would dangle

  // The envelope of `text`: 1 to 4,000,000 bytes of one JSON object with exactly the members
  // `key` (a whole number equal to 1; 1.0 counts), "type" (a non-empty string), "id" (a
  // string of 1 to 64 characters) and "body" (an object). None otherwise. Never throws.
  [[nodiscard]] static std::optional<PageEnvelope> read(std::string_view text,
                                                        std::string_view key);
};

// The typed envelope of a posted text: PageEnvelope::read with `key`, then Message::read of its
// type and body, as Envelope{id, message}. None when either gives none.
template <typename Envelope, typename Message>
[[nodiscard]] std::optional<Envelope> readTypedEnvelope(std::string_view text, std::string_view key) {
  auto envelope = PageEnvelope::read(text, key);
  if (!envelope) return std::nullopt;
  auto message = Message::read(envelope->type, envelope->body());
  if (!message) return std::nullopt;
  return Envelope{std::move(envelope->id), std::move(*message)};
}

// `part` as the Message that holds it; none when there is none.
template <typename Message, typename Part>
[[nodiscard]] std::optional<Message> asMessage(std::optional<Part> part) {
  if (!part) return std::nullopt;
  return Message{std::move(*part)};
}

// A page's "ready" message in every bridge: its protocol (1 to 1,000) and its renderer's name
// (1 to 80 characters).
struct PageReady {
  std::int64_t protocol = 0;
  std::string renderer;

  // The message of a body with those members; none when one breaks its rule.
  [[nodiscard]] static std::optional<PageReady> read(const JSONValue& body);

  friend bool operator==(const PageReady&, const PageReady&) = default;
};

// A page's "error" message in every bridge: one of pageErrorCodes, and words for the person.
struct PageError {
  std::string code;
  std::string words;

  // The message of a body with those members, with `minWords` to `maxWords` characters of
  // words; none when one breaks its rule.
  [[nodiscard]] static std::optional<PageError> read(const JSONValue& body, std::size_t minWords,
                                                     std::size_t maxWords);

  friend bool operator==(const PageError&, const PageError&) = default;
};

// The codes of a page's "error" message, in every bridge.
inline constexpr std::array<std::string_view, 3> pageErrorCodes{
    "scene_unreadable", "protocol_mismatch", "renderer_failed"};

// One wire type of a bridge's page messages: its body's members and its reader.
template <typename Message>
struct PageMessageRow {
  std::string_view type;
  std::initializer_list<std::string_view> keys;
  std::optional<Message> (*read)(const JSONValue&);
};

// The message of wire type `type` by the row of `rows` for that type: `body` must be an
// object with exactly the row's members, which the row's reader then reads. None for an
// unknown type and for a body that breaks a rule.
template <typename Message, std::size_t N>
[[nodiscard]] std::optional<Message> readPageMessage(const PageMessageRow<Message> (&rows)[N],
                                                     std::string_view type, const JSONValue& body);

// A string member that `rule` accepts; none for any other value and for no value.
[[nodiscard]] std::optional<std::string> pageID(JSONValueRef value, bool (*rule)(std::string_view));

// Whether `object` has exactly the keys `keys` (no key missing, no other key).
[[nodiscard]] bool hasExactKeys(const JSONValue::Object& object,
                                std::initializer_list<std::string_view> keys);

template <typename Message, std::size_t N>
std::optional<Message> readPageMessage(const PageMessageRow<Message> (&rows)[N],
                                       std::string_view type, const JSONValue& body) {
  const JSONValue::Object* object = body.object();
  if (object == nullptr) return std::nullopt;
  for (const PageMessageRow<Message>& row : rows) {
    if (row.type != type) continue;
    if (!hasExactKeys(*object, row.keys)) return std::nullopt;
    return row.read(body);
  }
  return std::nullopt;
}

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_PAGE_ENVELOPE_H_
