// SpacesSendRequest: one message SpacesAPI::send sends, built with designated initialisers:
// `spaces.send({.conversationID = id, .key = k, .text = "hi", .discussion = d})`.
//
// Not the operation itself (SpacesAPI::send), whose comment says what each member means.
#ifndef VELTO_CLIENT_SPACES_SPACES_SEND_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_SEND_REQUEST_H_

#include <optional>
#include <string>
#include <vector>

#include "client/spaces/space_message.h"

namespace velto {

// The arguments of SpacesAPI::send, by name; `conversationID`, `key`, `text` and `discussion` are
// required. A plain value.
struct SpacesSendRequest {
  std::string conversationID;
  std::string key;
  std::string text;
  std::string discussion;
  std::vector<SpaceMentionTarget> mentions = {};
  std::optional<std::string> replyTo = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_SEND_REQUEST_H_
