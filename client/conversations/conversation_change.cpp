/*
 * Turns one server-sent event into a change value, or into none when the event cannot be used. The
 * event's name picks the route: "history" needs only the id, "cards" is checked here and kept
 * whole, and other names leave the kind to the decoded data. Each successful route ends in make(),
 * which checks that the kind is not empty.
 */
#include "client/conversations/conversation_change.h"

#include <exception>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/server_sent_event.h"
#include "contract/check.h"

namespace velto {

namespace {

// The event's data as JSON; none when it is not JSON. Any other failure is reported first.
std::optional<JSONValue> decoded(std::string_view data) {
  try {
    return JSONValue::parse(data);
  } catch (const DecodingError&) {
    return std::nullopt;
  } catch (const std::exception& error) {
    VELTO_FAILED(error);
    return std::nullopt;
  }
}

}  // namespace

ConversationChange ConversationChange::make(std::string kind, std::optional<std::string> turnID,
                                            JSONValue data, std::optional<std::string> seq) {
  VELTO_PRE(!kind.empty(), "a change has a kind");
  return ConversationChange{std::move(kind), std::move(turnID), std::move(data), std::move(seq)};
}

std::optional<ConversationChange> ConversationChange::read(const ServerSentEvent& event) {
  if (event.event == "history") return make("history", std::nullopt, JSONValue(), event.id);
  auto value = decoded(event.data);
  if (!value) return std::nullopt;
  if (event.event == "cards") {
    // The revision is tested before the object moves into the change, so cardsRevision() can later
    // read it under the same bound.
    if (value->object() == nullptr ||
        !reading::displayText((*value)["revision"], maximumRevision)) {
      return std::nullopt;
    }
    return make("cards", std::nullopt, std::move(*value), std::nullopt);
  }
  return readData(*value);
}

std::optional<ConversationChange> ConversationChange::readData(JSONValueRef value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  const auto kind = value["kind"].string();
  if (!kind || kind->empty()) return std::nullopt;
  auto turnID = JSONValue::readText(value["turn_id"]);
  // The fallback runs whenever "turn_id" does not read as text, not only when the key is missing.
  if (!turnID) turnID = JSONValue::readText(value["turnId"]);
  JSONValue data;
  // The member is copied because `value` only refers to JSON that read() drops on return.
  if (const JSONValue* member = value["data"].get()) data = *member;
  return make(std::string(*kind), std::move(turnID), std::move(data),
              JSONValue::readText(value["seq"]));
}

std::optional<std::string> ConversationChange::cardsRevision() const {
  if (kind != "cards" || data.object() == nullptr) return std::nullopt;
  return reading::displayText(data["revision"], maximumRevision);
}

}  // namespace velto
