/*
 * Turns one text posted by the memory map page into a typed message, or into nothing when a part
 * breaks its rule. Parsing hands the text to the shared envelope reader with this bridge's key,
 * and the message reader finds the type in a constant table that pairs each type's body members
 * with a small reader function. Those readers check their values before they build anything, so a
 * message is whole or absent.
 */
#include "client/memory/memory_page_message.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/memory/memory_map_bridge.h"
#include "client/memory/memory_map_id.h"
#include "client/world/page_envelope.h"
#include "client/world/world_id.h"

namespace velto {

namespace {

using Message = MemoryPageMessage;

std::optional<Message> ready(const JSONValue& body) {
  return asMessage<Message>(PageReady::read(body));
}

std::optional<Message> drawn(const JSONValue& body) {
  auto revision = pageID(body["revision"], &WorldID::hex64);
  const auto firstFrame = pageNumber(body["firstFrameMs"]);
  const auto readyMs = pageNumber(body["readyMs"]);
  // The test is for values that could not be read, not for zero: a firstFrameMs of 0 is accepted.
  if (!revision || !firstFrame || !readyMs) return std::nullopt;
  return Message{Message::Drawn{std::move(*revision), *firstFrame, *readyMs}};
}

std::optional<Message> decisions(const JSONValue& body) {
  auto scope = pageID(body["decisionScope"], &MemoryMapID::decisionScope);
  auto revision = pageID(body["revision"], &WorldID::hex64);
  if (!scope || !revision) return std::nullopt;
  return Message{Message::Decisions{std::move(*scope), std::move(*revision)}};
}

std::optional<Message> seen(const JSONValue& body) {
  auto revision = pageID(body["revision"], &WorldID::hex64);
  if (!revision) return std::nullopt;
  return Message{Message::Seen{std::move(*revision)}};
}

std::optional<Message> select(const JSONValue& body) {
  // A null subject is a cleared selection and is a valid message. It must be handled before
  // pageID, because an empty result there means a bad subject and refuses the message.
  if (body["subject"].isNull()) return Message{Message::Select{}};
  auto subject = pageID(body["subject"], &MemoryMapID::selection);
  if (!subject) return std::nullopt;
  return Message{Message::Select{std::move(subject)}};
}

std::optional<Message> list(const JSONValue& body) {
  const auto open = body["open"].boolValue();
  // This asks whether a boolean was read, not what it says: an "open" of false still gives a
  // message.
  if (!open) return std::nullopt;
  return Message{Message::List{*open}};
}

std::optional<Message> backState(const JSONValue& body) {
  const auto canGoBack = body["canGoBack"].boolValue();
  const auto depth = pageNumber(body["depth"]);
  if (!canGoBack || !depth) return std::nullopt;
  return Message{Message::BackState{*canGoBack, *depth}};
}

std::optional<Message> open(const JSONValue& body) {
  auto href = pageID(body["href"], &WorldID::sameSitePath);
  if (!href) return std::nullopt;
  return Message{Message::Open{std::move(*href)}};
}

std::optional<Message> error(const JSONValue& body) {
  return asMessage<Message>(PageError::read(body, 1, MemoryMapBridge::words));
}

}  // namespace

std::optional<std::int64_t> pageNumber(JSONValueRef value) {
  const auto number = value.intValue();
  // Both ends are included: 0 and 1,000,000,000,000 pass, while -1 and 1,000,000,000,001 give
  // none. The empty check comes first because the comparisons dereference the number.
  if (!number || *number < 0 || *number > 1'000'000'000'000) return std::nullopt;
  return number;
}

std::optional<MemoryPageMessage> MemoryPageMessage::read(std::string_view type,
                                                         const JSONValue& body) {
  // Built on the first call and shared by later ones. A row's member names must match the keys its
  // reader looks up: a key added to a reader but not to its row would make bodies that carry it
  // fail.
  static const PageMessageRow<MemoryPageMessage> rows[] = {
      {"ready", {"protocol", "renderer"}, &ready},
      {"drawn", {"revision", "firstFrameMs", "readyMs"}, &drawn},
      {"decisions", {"decisionScope", "revision"}, &decisions},
      {"seen", {"revision"}, &seen},
      {"select", {"subject"}, &select},
      {"list", {"open"}, &list},
      {"back.state", {"canGoBack", "depth"}, &backState},
      {"open", {"href"}, &open},
      {"error", {"code", "words"}, &error},
  };
  return readPageMessage(rows, type, body);
}

std::optional<MemoryPageEnvelope> MemoryPageEnvelope::parse(std::string_view text) {
  return readTypedEnvelope<MemoryPageEnvelope, MemoryPageMessage>(text, MemoryMapBridge::key);
}

}  // namespace velto
