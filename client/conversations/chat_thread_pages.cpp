// The operations of ChatAPI that read a conversation's history page by page: the newest
// page joined with the conversation sync snapshot, older pages, and a page's facts; and the
// show call they share.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "client/core/answer_body.h"
#include "client/core/optional_view.h"
#include "client/conversations/chat_api.h"
#include "client/conversations/thread_page.h"
#include "client/conversations/thread_show.h"
#include "client/core/task.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kCursorAnswer = "conversation snapshot cursor";

std::optional<std::string> copied(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

bool eachMessageOnce(const ThreadPage& page) {
  std::set<std::string_view> seen;
  for (const ThreadMessage& message : page.messages) {
    if (!seen.insert(message.id).second) return false;
  }
  return true;
}

// The newest page: the show page and the sync snapshot are asked for at once. The sync
// child is cancelled and awaited on every way out before it was read; the show child is
// always awaited first, so no request outlives the call.
ThreadPage newestPage(const ChatAPI& api, const ThreadShowInput& input, bool discussion) {
  Task<ThreadPage> showChild = spawn([&api, &input] { return showThread(api.tools, input); });
  Task<JSONValue> syncChild = spawn([&api, &input] {
    return api.syncChanges(input.conversationId, std::nullopt);
  });
  const auto dropSync = [&syncChild] {
    syncChild.cancel();
    syncChild.join();
  };

  ThreadPage page;
  try {
    page = showChild.get();
  } catch (...) {
    dropSync();
    throw;
  }

  const JSONValue sync = syncChild.get();
  const JSONValueRef snapshot = sync["snapshot"];
  if (!snapshot) return page;
  const std::optional<std::int64_t> cursor = sync["cursor"].intValue();
  if (!cursor || *cursor < 0) throw VeltoError::unreadable(kCursorAnswer);
  page.readSnapshot(snapshot, discussion, cursor);
  return page;
}

}  // namespace

ThreadPage showThread(const ToolClient& tools, const ThreadShowInput& input) {
  return tools.callReading(Tool(std::string(ThreadPage::showTool)), input, kTimeout,
                           [&input](const AnswerBody& body) {
                             return ThreadPage::readJSON(body, input.conversationId);
                           });
}

ThreadPage ChatAPI::thread(const ChatThreadRequest& request) const {
  const std::string_view conversationID = request.conversationID;
  const std::optional<std::string_view> before = optionalView(request.before);
  const std::optional<std::int64_t> limit = request.limit;
  const std::optional<std::string_view> discussionID = optionalView(request.discussionID);
  VELTO_REQUIRE(isConversationID(conversationID), "a conversation is named by its id");
  VELTO_REQUIRE(!limit || (*limit >= 1 && *limit <= maximumThreadPage), "a page of 1 to 200");
  const ThreadShowInput input{std::string(conversationID), copied(before), limit,
                              copied(discussionID)};
  ThreadPage page =
      before ? showThread(tools, input) : newestPage(*this, input, discussionID.has_value());
  VELTO_ENSURE(eachMessageOnce(page), "every message once");
  return page;
}

ThreadPage ChatAPI::threadFacts(std::string_view conversationID,
                                std::optional<std::string_view> discussionID) const {
  VELTO_REQUIRE(isConversationID(conversationID), "a scoped conversation");
  const ThreadShowInput input{std::string(conversationID), std::nullopt, 1, copied(discussionID)};
  return showThread(tools, input);
}

}  // namespace velto
