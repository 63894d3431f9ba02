/*
 * Pairs the authority's incarnation and space with the caller's ids in one value, and writes that
 * value as a JSON object in which an absent optional stays as an explicit null.
 */
#include "client/conversations/conversation_history_binding.h"

#include <utility>

#include "client/core/id_checks.h"
#include "contract/check.h"

namespace velto {

namespace {

JSONValue textOrNull(const std::optional<std::string>& text) {
  return text ? JSONValue(*text) : JSONValue(nullptr);
}

}  // namespace

ConversationHistoryBinding ConversationHistoryBinding::make(
    const ConversationHistoryAuthority& authority, std::string conversationID,
    std::optional<std::string> discussionID) {
  // No id is lowercased here, and bindings compare field by field, so two bindings whose ids
  // differ only in letter case are unequal.
  VELTO_PRE(!authority.departureAt && isUUIDString(conversationID), "a signed current viewer copy");
  VELTO_PRE(!discussionID || isUUIDString(*discussionID), "a named discussion or Main");
  return ConversationHistoryBinding{authority.incarnation, std::move(conversationID),
                                    std::move(discussionID), authority.spaceID};
}

JSONValue ConversationHistoryBinding::wire() const {
  return JSONValue::Object{
      {"incarnation", incarnation},
      {"conversation_id", conversationID},
      {"discussion_id", textOrNull(discussionID)},
      {"space_id", textOrNull(spaceID)},
  };
}

}  // namespace velto
