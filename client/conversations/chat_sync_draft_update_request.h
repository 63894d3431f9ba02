// ChatSyncDraftUpdateRequest: which draft update ChatAPI::syncDraftUpdate sends, built with
// designated initialisers:
// `chat.syncDraftUpdate({.conversationID = id, .generation = g, .updateID = u, .update = bytes})`.
//
// Not the operation itself (ChatAPI::syncDraftUpdate), whose comment says what each member
// means.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_SYNC_DRAFT_UPDATE_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_SYNC_DRAFT_UPDATE_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of ChatAPI::syncDraftUpdate, by name; the first four are required. A plain
// value.
struct ChatSyncDraftUpdateRequest {
  std::string conversationID;
  std::string generation;
  std::string updateID;
  std::string update;
  std::optional<std::string> discussionID = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_SYNC_DRAFT_UPDATE_REQUEST_H_
