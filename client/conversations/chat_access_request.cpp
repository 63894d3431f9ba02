// ChatAPI::requestAccess: asks, from a conversation, for access to what the person describes.
#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kTool = "velto_cap_request";
constexpr std::size_t kLongestConversationID = 200;
constexpr std::size_t kLongestAsk = 4'000;

}  // namespace

std::string ChatAPI::requestAccess(std::string_view conversationID, std::string_view what) const {
  // The trimmed text is both measured and sent, so an ask of nothing but spaces has length 0 and
  // is refused.
  const std::string_view ask = text::trimmed(what);
  // VELTO_PRE yields whether its condition held, so the throw below is what stops the call before
  // anything is sent. The second condition is not evaluated when the first fails.
  if (!VELTO_PRE(text::hasCharacterCount(conversationID, 1, kLongestConversationID),
                 "a conversation, by its id") ||
      !VELTO_PRE(text::hasCharacterCount(ask, 1, kLongestAsk),
                 "what the person asks for, in 1 to 4,000 characters")) {
    throw UnexpectedFailure();
  }
  const JSONValue answer = tools.call<JSONValue>(
      Tool(std::string(kTool)),
      JSONValue(JSONValue::Object{{"conversationId", conversationID}, {"what", ask}}), kTimeout);
  auto requestID = JSONValue::readText(answer["requestId"]);
  // An answer without a request id counts as unreadable, because the caller would have nothing to
  // return.
  if (!requestID) throw VeltoError::unreadable(kTool);
  return std::move(*requestID);
}

}  // namespace velto
