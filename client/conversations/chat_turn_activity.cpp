// ChatAPI::turnActivity: the older steps of one assistant turn.
#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/thread_activity_page.h"
#include "client/core/answer_reading.h"
#include "client/core/key_readers.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// Shared by the one call in this file; the cursor bound below is checked before the call, so a
// rejected cursor sends nothing.
constexpr double kTimeout = 30;
constexpr std::string_view kTool = "velto_turn_show";
constexpr std::size_t kLongestCursor = 500;

}  // namespace

// Asks for the steps older than `before` and returns them with the cursor for the next, older
// page. A caller walks back by passing each page's `before` into the next call.
ThreadActivityPage ChatAPI::turnActivity(std::string_view conversationID, std::string_view turnID,
                                         std::string_view before) const {
  // The second check runs only when both ids passed. The cursor is measured in characters, not
  // bytes: 1 to 500 pass, an empty one or 501 throws.
  if (!VELTO_PRE(isConversationID(conversationID) && isConversationID(turnID),
                 "a conversation and its turn, by their ids") ||
      !VELTO_PRE(!before.empty() && text::characterCount(before) <= kLongestCursor,
                 "a cursor an earlier page gave")) {
    throw UnexpectedFailure();
  }
  const JSONValue answer = tools.call<JSONValue>(
      Tool(std::string(kTool)),
      JSONValue(JSONValue::Object{{"conversationId", conversationID},
                                  {"turnId", turnID},
                                  {"activityBefore", before}}),
      kTimeout);
  // An empty array passes and gives a page without steps; a missing or non-array "activity" is an
  // unreadable answer.
  if (answer["activity"].array() == nullptr) throw VeltoError::unreadable(kTool);
  ThreadActivityPage page = ThreadActivityPage::read(reading::items(answer["activity"]),
                                                     firstText(answer, {"activityBefore"}));
  // The same cursor again would page forever without getting older.
  if (page.before == before) throw VeltoError::unreadable(kTool);
  return page;
}

}  // namespace velto
