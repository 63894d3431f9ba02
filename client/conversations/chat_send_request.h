// ChatSendRequest: what one send of a chat message names (ChatAPI::send), built with
// designated initialisers: `chat.send({.conversationID = id, .key = key, .text = "hi"})`.
//
// Not the send itself, nor its receipt (send_receipt.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_SEND_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_SEND_REQUEST_H_

#include <optional>
#include <string>
#include <vector>

#include "client/conversations/chat_attachment.h"
#include "client/conversations/chat_context_chip.h"
#include "client/conversations/chat_mention.h"
#include "client/core/json_value.h"

namespace velto {

// One message of the person. The first three members are required (no default); the rest
// default to nothing sent. A plain value; copying copies the attachments' base64 text, so
// move them in where you can.
struct ChatSendRequest {
  // The conversation to send into.
  std::string conversationID;
  // The client message key (1 to 200 characters); a repeat after a failure uses the same.
  std::string key;
  // The words, sent untrimmed; left out when empty.
  std::string text;
  // Up to five photos, at most one voice memo, and stored originals, in order.
  std::vector<ChatAttachment> attachments = {};
  // A recipient: an agent's slug or a session.
  std::optional<std::string> to = std::nullopt;
  // An explicit group of 1 to 20 exact session keys (words alone).
  std::optional<std::vector<std::string>> recipientSessions = std::nullopt;
  // The id of the message this one answers.
  std::optional<std::string> replyTo = std::nullopt;
  // Up to twenty mentions.
  std::vector<ChatMention> mentions = {};
  // Up to twenty context chips.
  std::vector<ChatContextChip> context = {};
  // A continuation object the server handed out earlier.
  std::optional<JSONValue> continuation = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_SEND_REQUEST_H_
