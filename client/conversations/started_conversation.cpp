/*
 * Reads the answer to a start as either an invitation or a conversation id; the status is tested
 * first, so an id sent beside "invited" is dropped.
 */
#include "client/conversations/started_conversation.h"

#include "client/conversations/internal/json_lookup.h"

namespace velto {

StartedConversation StartedConversation::read(JSONValueRef json) {
  if (conversations_internal::isString(json["status"], "invited")) {
    return StartedConversation{std::nullopt, true};
  }
  auto id = JSONValue::readText(json["conversationId"]);
  if (!id) id = JSONValue::readText(json["capId"]);
  return StartedConversation{std::move(id), false};
}

}  // namespace velto
