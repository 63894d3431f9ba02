// Setting the person's own reaction on a message, and keeping a message's newer reaction
// state when snapshots arrive out of order.
#include <algorithm>
#include <string>

#include <spdlog/logger.h>

#include "client/conversations/chat_api.h"
#include "client/conversations/thread_message.h"
#include "client/conversations/thread_message_reaction.h"
#include "client/core/internal/logger.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kTool = "velto_message_react";
constexpr std::string_view kAcknowledgement = "signed person reaction acknowledgement";
constexpr std::string_view kNoAccount = "Connect the original account before reacting.";

// False for a value that is not a string. Both sides are lower-cased, so an id echoed in another
// letter case still counts as the same id.
bool sameIDText(JSONValueRef value, std::string_view expected) {
  const auto text = value.string();
  return text && text::lowercased(*text) == text::lowercased(expected);
}

}  // namespace

// Sets or, without an emoji, removes the person's reaction through one tool call, then compares
// the answer with the request. A normal return means the answer named the same message, emoji and
// person; every other outcome is thrown, and no message held by the client is changed here.
void ChatAPI::react(std::string_view conversationID, std::string_view messageID,
                    std::string_view personID, std::optional<std::string_view> emoji) const {
  if (!VELTO_PRE(isConversationID(conversationID) && isConversationID(messageID) &&
                     isConversationID(personID),
                 "reaction names canonical conversation, message and signed person") ||
      !VELTO_PRE(!emoji || (!emoji->empty() && text::scalarCount(*emoji) <=
                                                   ThreadMessageReaction::maximumEmojiScalars),
                 "bounded selected emoji or removal")) {
    throw UnexpectedFailure();
  }
  if (!expectedAccount) {
    throw VeltoError(VeltoError::Code::unauthorized, std::string(kNoAccount));
  }
  // Kept in a variable because it is used twice: sent as the request's "emoji", and compared below
  // with the "emoji" of the answer. A removal therefore has to be acknowledged with the same empty
  // value, and an answer that leaves the key out is refused.
  const JSONValue sent = emoji ? JSONValue(std::string(*emoji)) : JSONValue();
  const JSONValue answer = tools.call<JSONValue>(
      Tool(std::string(kTool)),
      JSONValue(JSONValue::Object{{"conversationId", conversationID},
                                  {"messageId", messageID},
                                  {"expectedAccount", *expectedAccount},
                                  {"emoji", sent}}),
      kTimeout);

  // The acknowledgement is a comparison of what the server says it did with what was asked.
  const JSONValueRef acknowledged = answer["emoji"];
  const JSONValueRef actor = answer["actor"];
  const JSONValueRef agent = actor["agentId"];
  // "agentId" must be present and null: a missing key fails as much as an agent's id does, since
  // only an explicit null says that the person, not an agent, is the actor.
  if (!sameIDText(answer["messageId"], messageID) || !acknowledged ||
      *acknowledged.get() != sent || !sameIDText(actor["userId"], personID) || !agent ||
      !agent.isNull()) {
    throw VeltoError::unreadable(kAcknowledgement);
  }
  // The server has applied the reaction: a list this client cannot read changes nothing
  // about that, and the next page read brings the list again.
  if (!answer["reactions"] || !ThreadMessageReaction::list(answer["reactions"])) {
    logger("conversations")->warn("reaction acknowledged with a reactions list that did not read");
  }
}

// Takes the other copy's reactions only when its cursor is greater; the list and its cursor move
// together, so the cursor keeps describing the list beside it. On equal cursors this message keeps
// its own.
void ThreadMessage::retainNewerReactions(const ThreadMessage& other) {
  if (!VELTO_PRE(id == other.id, "reaction ordering compares the same canonical message")) return;
  // A missing cursor counts as -1, below a cursor of 0. With none here and 0 there the other list
  // is taken; with 7 here and none there, 7 is kept.
  const std::int64_t mine = reactionCursor.value_or(-1);
  const std::int64_t theirs = other.reactionCursor.value_or(-1);
  if (mine < theirs) {
    reactions = other.reactions;
    reactionCursor = other.reactionCursor;
  }
  VELTO_POST(reactionCursor.value_or(-1) >= std::max(mine, theirs),
             "reaction state never regresses across a delayed snapshot");
  VELTO_POST(reactions.size() <= ThreadMessageReaction::maximumReactions &&
                 std::all_of(reactions.begin(), reactions.end(),
                             [](const ThreadMessageReaction& r) { return r.valid(); }),
             "retained reactions preserve bounded exact actors");
}

}  // namespace velto
