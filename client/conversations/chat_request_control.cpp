// ChatAPI's control of requests: stop, ask the owner, retry, choose the task, stop all.
#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_agent_ref.h"
#include "client/conversations/chat_request_control.h"
#include "client/core/answer_reading.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kStop = "velto_conversation_request_stop";
constexpr std::string_view kAllow = "velto_conversation_request_allow";
constexpr std::string_view kRetry = "velto_conversation_request_retry";
constexpr std::string_view kTask = "velto_conversation_request_task";
constexpr std::string_view kStopAll = "velto_conversation_request_stop_all";
constexpr std::string_view kNamedRequest = "a request is named by its message's UUID";

// The input naming a place: its one id key. A malformed id is reported and sent; the
// server's refusal of it arrives as a VeltoError.
JSONValue::Object placeInput(const ChatAgentPlace& place) {
  if (place.kind == ChatAgentPlace::Kind::conversation) {
    // The result of the check is not used, unlike in require below, so control goes on to build
    // the input.
    VELTO_PRE(ChatAPI::isConversationID(place.id), "a conversation is named by its id");
    return JSONValue::Object{{"conversationId", place.id}};
  }
  VELTO_PRE(SpacesAPI::isID(place.id), "a space is named by its id");
  return JSONValue::Object{{"spaceId", place.id}};
}

// Extends the place's input with the message id; the operations on a single request start from
// this and add their own optional keys.
JSONValue::Object requestInput(const ChatAgentPlace& place, std::string_view messageID) {
  JSONValue::Object input = placeInput(place);
  input.insertOrAssign("messageId", messageID);
  return input;
}

JSONValue call(const ChatAPI& api, std::string_view tool, JSONValue::Object input) {
  return api.tools.call<JSONValue>(Tool(std::string(tool)), JSONValue(std::move(input)), kTimeout);
}

// Separates a false answer from no answer: false is returned to the caller, while a missing or
// non-boolean member throws the unreadable failure naming the tool.
bool requiredBool(const JSONValue& answer, std::string_view key, std::string_view tool) {
  const auto value = answer[key].boolValue();
  if (!value) throw VeltoError::unreadable(tool);
  return *value;
}

// The string elements of a list, as sent, up to the house bound.
std::vector<std::string> strings(JSONValueRef list) {
  std::vector<std::string> texts;
  for (const JSONValue& item : reading::items(list)) {
    // An element that is not a string is skipped, so the result can be shorter than the list the
    // server sent.
    if (const auto text = item.string()) texts.emplace_back(*text);
  }
  return texts;
}

// Turns a failed check into an exception, so an operation that calls this first sends nothing when
// its ids are malformed.
void require(bool condition, std::string_view phrase) {
  if (!VELTO_PRE(condition, phrase)) throw UnexpectedFailure();
}

}  // namespace

// Both ids are checked before the call. Without an owner id the "ownerId" key is left out rather
// than sent as null.
ChatRequestStop ChatAPI::stopRequest(std::string_view messageID, const ChatAgentPlace& place,
                                     std::optional<std::string_view> ownerID) const {
  require(isUUIDText(messageID), kNamedRequest);
  require(!ownerID || isUUIDText(*ownerID), "someone else's Velto, by its owner's id");
  JSONValue::Object input = requestInput(place, messageID);
  if (ownerID) input.insertOrAssign("ownerId", *ownerID);
  const JSONValue answer = call(*this, kStop, std::move(input));
  // Read before "delegated", so an answer without a usable "stopped" fails as a whole. The two are
  // otherwise independent: a request that was not stopped can still carry a delegated text.
  const bool stopped = requiredBool(answer, "stopped", kStop);
  return ChatRequestStop{stopped, JSONValue::readText(answer["delegated"])};
}

bool ChatAPI::askOwner(std::string_view messageID, const ChatAgentPlace& place,
                       std::string_view ownerID) const {
  require(isUUIDText(messageID) && isUUIDText(ownerID), "a request and the Velto's owner, by id");
  JSONValue::Object input = requestInput(place, messageID);
  input.insertOrAssign("ownerId", ownerID);
  const JSONValue answer = call(*this, kAllow, std::move(input));
  // True means that the owner was asked or that the answer already says authorized: asked false
  // with authorized true gives true. "asked" must be a boolean in either case, and "authorized" is
  // looked at only when it is false.
  if (requiredBool(answer, "asked", kAllow)) return true;
  return reading::flag(answer["authorized"]);
}

bool ChatAPI::retryRequest(std::string_view messageID, const ChatAgentPlace& place,
                           bool sameComputer) const {
  require(isUUIDText(messageID), kNamedRequest);
  JSONValue::Object input = requestInput(place, messageID);
  // The key is sent only for the same computer; otherwise the input says nothing about a
  // destination.
  if (sameComputer) input.insertOrAssign("destination", "same");
  return requiredBool(call(*this, kRetry, std::move(input)), "retried", kRetry);
}

// A false result is the server's answer that nothing was chosen; an unreadable answer throws
// instead.
bool ChatAPI::chooseRequestTask(std::string_view messageID, const ChatAgentPlace& place,
                                std::optional<std::string_view> task) const {
  require(isUUIDText(messageID) && (!task || isUUIDText(*task)),
          "a request and the work chosen, by id");
  JSONValue::Object input = requestInput(place, messageID);
  // Exactly one of the two keys is sent: the id of the work to continue, or "fresh" when no task
  // is given. Keep them exclusive, since the input would otherwise ask for both.
  if (task) {
    input.insertOrAssign("taskMessageId", *task);
  } else {
    input.insertOrAssign("fresh", true);
  }
  return requiredBool(call(*this, kTask, std::move(input)), "chosen", kTask);
}

// No message id is involved, so require is not called; the place's id is checked only in
// placeInput, which reports and carries on.
ChatRequestsCleared ChatAPI::stopAllRequests(const ChatAgentPlace& place) const {
  const JSONValue answer = call(*this, kStopAll, placeInput(place));
  // An empty array is a valid answer, meaning nothing was listed as stopped, and must not be
  // confused with a missing one. "delegated" has no such test and simply yields no texts when it
  // is not a list.
  if (answer["stopped"].array() == nullptr) throw VeltoError::unreadable(kStopAll);
  return ChatRequestsCleared{strings(answer["stopped"]), strings(answer["delegated"])};
}

}  // namespace velto
