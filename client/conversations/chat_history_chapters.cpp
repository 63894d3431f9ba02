// The operations of ChatAPI beside a conversation's history: a page of its chapters, and
// marking it unread.
#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/thread_history_page.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
// Bounds both the limit a caller may ask for and, when no limit is given, the length of the
// answer.
constexpr std::int64_t kLongestPage = 50;

}  // namespace

// Asks for one page and checks its size before handing it on. Absent options are left out of the
// input rather than sent as null, so the choice is then the server's.
ThreadHistoryPage ChatAPI::history(std::string_view conversationID,
                                   std::optional<std::int64_t> before,
                                   std::optional<std::int64_t> limit) const {
  VELTO_REQUIRE(isConversationID(conversationID), "a conversation is named by its id");
  VELTO_REQUIRE(!before || *before > 0, "before is a positive message number");
  VELTO_REQUIRE(!limit || (*limit >= 1 && *limit <= kLongestPage), "a page of 1 to 50 chapters");
  JSONValue::Object input{{"conversationId", std::string(conversationID)}};
  if (before) input.insertOrAssign("before", *before);
  if (limit) input.insertOrAssign("limit", *limit);
  ThreadHistoryPage page = ThreadHistoryPage::read(
      tools.call<JSONValue>(Tool(std::string(ThreadHistoryPage::tool)), JSONValue(std::move(input)), kTimeout));
  // The answer is held to what was asked: with a limit of 10, an eleventh chapter makes the whole
  // page unreadable; with no limit, the 51st does. A shorter or empty page is accepted.
  if (static_cast<std::int64_t>(page.chapters.size()) > limit.value_or(kLongestPage)) {
    throw VeltoError::unreadable(ThreadHistoryPage::tool);
  }
  return page;
}

// Uses the same tool as the read marks in the other ChatAPI operations, with "markedUnread" in
// place of a message. The answer is dropped, so a caller learns no new count from it.
void ChatAPI::markUnread(std::string_view conversationID) const {
  VELTO_REQUIRE(isConversationID(conversationID), "a conversation is named by its id");
  (void)tools.call<JSONValue>(
      "velto_conversation_read",
      JSONValue(JSONValue::Object{{"conversationId", std::string(conversationID)},
                                  {"markedUnread", true}}),
      kTimeout);
}

}  // namespace velto
