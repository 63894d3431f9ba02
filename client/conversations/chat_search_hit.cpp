#include "client/conversations/chat_search_hit.h"

#include <utility>

#include "contract/check.h"

namespace velto {

ChatSearchHit ChatSearchHit::saved(const ThreadMessage& message, std::string conversationID,
                                   std::optional<std::string> discussionID,
                                   std::optional<std::string> spaceID, std::string snippet,
                                   std::optional<std::string> threadRootID) {
  VELTO_PRE(!conversationID.empty() && !message.id.empty() && !snippet.empty(),
            "a saved hit identifies its message and words");
  ChatSearchHit hit;
  hit.conversationID = std::move(conversationID);
  hit.discussionID = std::move(discussionID);
  hit.spaceID = std::move(spaceID);
  hit.threadRootID = std::move(threadRootID);
  hit.snippet = std::move(snippet);
  hit.messageID = message.id;
  hit.at = message.at;
  if (message.agent) {
    hit.who = *message.agent;
  } else if (message.authorName) {
    hit.who = *message.authorName;
  } else {
    hit.who = std::string(someone);
  }
  return hit;
}

}  // namespace velto
