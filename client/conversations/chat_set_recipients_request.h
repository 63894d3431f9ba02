// ChatSetRecipientsRequest: the author's choice of recipients ChatAPI::setRecipients sends,
// built with designated initialisers:
// `chat.setRecipients({.conversationID = id, .messageID = m, .page = page, .recipients = ids})`.
//
// Not the operation itself (ChatAPI::setRecipients), whose comment says what each member
// means, nor the page it was made on (velto_recipient_page.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_SET_RECIPIENTS_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_SET_RECIPIENTS_REQUEST_H_

#include <optional>
#include <set>
#include <string>

#include "client/conversations/velto_recipient_page.h"

namespace velto {

// The arguments of ChatAPI::setRecipients, by name; all but `discussion` are required. A
// plain value; copying copies the page.
struct ChatSetRecipientsRequest {
  std::string conversationID;
  std::string messageID;
  std::optional<std::string> discussion = std::nullopt;
  VeltoRecipientPage page;
  std::set<std::string> recipients;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_SET_RECIPIENTS_REQUEST_H_
