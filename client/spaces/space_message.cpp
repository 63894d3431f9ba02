// Messages and pages of a space's conversation, and their readers.
#include "client/spaces/space_message.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

// Reads a page of a space's conversation from the server's answer and writes mention targets back
// to JSON. SpacePage::read reads the messages, drops repeated ids, orders what is left and passes
// it to make, which checks the ids again. A bad element is dropped on its own, but an answer
// without a message array throws.
const auto messageID = [](const SpaceMessage& m) -> const std::string& { return m.id; };

// An element that is no object, has an unknown kind or lacks its id gives none, so one odd mention
// does not cost the message.
std::optional<SpaceMentionTarget> readMention(const JSONValue& element) {
  const auto kind = element["kind"].string();
  if (!element.object() || !kind) return std::nullopt;
  if (*kind == "person") {
    auto id = JSONValue::readText(element["userId"]);
    // "personId" is a fallback for reading. json() writes "userId" whichever member the id came
    // from.
    if (!id) id = JSONValue::readText(element["personId"]);
    if (id) return SpaceMentionTarget::person(std::move(*id));
  } else if (*kind == "agent") {
    if (auto id = JSONValue::readText(element["agentId"])) {
      return SpaceMentionTarget::agent(std::move(*id));
    }
  }
  return std::nullopt;
}

}  // namespace

JSONValue SpaceMentionTarget::json() const {
  if (kind == Kind::agent) return JSONValue::Object{{"kind", "agent"}, {"agentId", id}};
  return JSONValue::Object{{"kind", "person"}, {"userId", id}};
}

SpaceMessage SpaceMessage::make(SpaceMessage fields) {
  VELTO_PRE(!fields.id.empty(), "a message has an id");
  return fields;
}

std::optional<SpaceMessage> SpaceMessage::read(JSONValueRef json) {
  auto id = identifierText(json["id"]);
  if (!id) return std::nullopt;
  SpaceMessage message;
  message.id = std::move(*id);
  message.author = SpacePersonRef::readOrSomeone(json["author"]);
  // Without an agent object both agent fields stay none; with one, id and name are read
  // independently, so either may be missing.
  if (json["agent"].object()) {
    message.agentID = JSONValue::readText(json["agent"]["id"]);
    message.agentName = JSONValue::readText(json["agent"]["name"]);
  }
  message.mentions = reading::records(json["mentions"], space_reading::listBound, readMention);
  message.seq = JSONValue::readInt(json["seq"]);
  message.at = reading::time(json["at"]);
  message.text = reading::string(json["text"]).value_or("");
  message.replyTo = JSONValue::readText(json["replyTo"]);
  message.rootID = JSONValue::readText(json["rootId"]);
  return make(std::move(message));
}

SpacePage SpacePage::make(std::vector<SpaceMessage> messages, std::optional<std::string> before,
                          std::vector<SpaceRequest> requests, std::optional<std::string> working) {
  VELTO_PRE(space_reading::idsAreDistinct(messages, messageID), "every message once");
  return SpacePage{std::move(messages), std::move(before), std::move(requests), std::move(working)};
}

// With sequence numbers 5, none, 3, 4 the slots are 0, 2 and 3, the sorted numbers 3, 4, 5, and
// the result 3, none, 4, 5.
void SpacePage::order(std::vector<SpaceMessage>& messages) {
  // "Before" between a message with a sequence number and one without is left open by the
  // pairwise rule and is not transitive, so no sort sees such a pair: the numbered messages
  // are sorted among themselves (a strict weak order on `seq`, ties kept in answer order)
  // and put back into the places numbered messages held.
  std::vector<std::size_t> slots;
  std::vector<SpaceMessage> numbered;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].seq) {
      slots.push_back(i);
      numbered.push_back(std::move(messages[i]));
    }
  }
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const SpaceMessage& a, const SpaceMessage& b) { return *a.seq < *b.seq; });
  // Slots and numbered grew together, so they have equal length, and each place emptied by the
  // move above is filled again.
  for (std::size_t k = 0; k < slots.size(); ++k) messages[slots[k]] = std::move(numbered[k]);
}

SpacePage SpacePage::read(JSONValueRef json) {
  if (!json["messages"].array()) throw VeltoError::unreadable("velto_conversation_show");
  auto messages = reading::records(json["messages"], space_reading::listBound, &SpaceMessage::read);
  // Repeats go before ordering, so the copy that stays is the first in the answer, not the one
  // with the lowest sequence number. It also meets the precondition of make.
  space_reading::keepFirstOfEachID(messages, messageID);
  order(messages);

  std::optional<std::string> before;
  // A cursor sent without a true "hasOlder" is ignored, so a caller can take a set cursor to mean
  // that older messages exist.
  if (reading::flag(json["hasOlder"])) before = JSONValue::readText(json["before"]);
  auto requests = reading::records(json["requests"], space_reading::listBound, &SpaceRequest::read);
  space_reading::keepFirstOfEachID(
      requests, [](const SpaceRequest& r) -> const std::string& { return r.id; });
  return make(std::move(messages), std::move(before), std::move(requests),
              JSONValue::readText(json["working"]["phase"]));
}

}  // namespace velto
