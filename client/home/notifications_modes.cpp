// NotificationsAPI: the notification mode of one conversation and the notice summary.
#include <algorithm>
#include <string>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/home/notifications_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kSettingsTool = "velto_notification_settings";
constexpr std::string_view kSummaryTool = "velto_notification_summary";
// The limits in this block are checked before a tool is called, so a request outside them fails
// here and is never sent.
constexpr std::size_t kLongestConversationID = 200;
constexpr std::size_t kMostConversations = 100;
constexpr std::int64_t kLongestWait = 15'000;
constexpr std::size_t kLongestRevision = 100;

bool namesAConversation(std::string_view conversation) {
  return reading::hasCharacters(conversation, 1, kLongestConversationID);
}

}  // namespace

ConversationNotificationMode NotificationsAPI::mode(std::string_view conversation) const {
  // VELTO_PRE's result is tested rather than dropped, so a conversation id that fails the check
  // ends in UnexpectedFailure before any tool call.
  if (!VELTO_PRE(namesAConversation(conversation), "a conversation is named by its id")) {
    throw UnexpectedFailure();
  }
  ConversationNotificationMode read = tools.call<ConversationNotificationMode>(
      Tool(std::string(kSettingsTool)),
      JSONValue(JSONValue::Object{{"conversationId", conversation}}), kTimeout);
  // The revision read here is what a caller hands to set(), whose precondition refuses a negative
  // one. Refusing it now blames the answer instead of the caller's next change.
  if (read.revision < 0) throw VeltoError::unreadable(kSettingsTool);
  return read;
}

ConversationNotificationMode NotificationsAPI::set(NotificationMode mode,
                                                       std::string_view conversation,
                                                       std::int64_t revision) const {
  if (!VELTO_PRE(namesAConversation(conversation), "a conversation is named by its id") ||
      !VELTO_PRE(revision >= 0, "a revision read")) {
    throw UnexpectedFailure();
  }
  // The same tool serves reading and changing: mode() sends only the conversation, while the added
  // revision and mode make this a change.
  ConversationNotificationMode set = tools.call<ConversationNotificationMode>(
      Tool(std::string(kSettingsTool)),
      JSONValue(JSONValue::Object{{"conversationId", conversation},
                                  {"revision", revision},
                                  {"mode", rawValue(mode)}}),
      kTimeout);
  // A caller that gets a value back can rely on its mode being the one asked for; an answer with
  // any other mode is thrown away as unreadable.
  if (set.mode != mode) throw VeltoError::unreadable(kSettingsTool);
  return set;
}

NotificationSummary NotificationsAPI::summary(const std::vector<std::string>& conversations,
                                              std::optional<std::string_view> after,
                                              std::optional<std::int64_t> waitMs) const {
  // The size is tested first, so a list that is too long is not walked. An empty list passes, as
  // all_of is true over nothing.
  const bool coreIDs = conversations.size() <= kMostConversations &&
                       std::all_of(conversations.begin(), conversations.end(),
                                   [](const std::string& id) { return isUUIDString(id); });
  // A wait needs a revision to wait from: waitMs 15000 with `after` passes, 15001 fails, and even
  // 0 fails without `after`. A revision without a wait is fine.
  if (!VELTO_PRE(coreIDs, "up to 100 conversations, by Core's ids") ||
      !VELTO_PRE(!waitMs || (*waitMs >= 0 && *waitMs <= kLongestWait && after),
                 "a wait of at most 15 seconds, after a revision read") ||
      !VELTO_PRE(!after || reading::hasCharacters(*after, 1, kLongestRevision), "a revision read")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object input;
  // An empty list is sent as no "conversations" member at all, not as an empty array. The two
  // optional values below are likewise left out when not given.
  if (!conversations.empty()) {
    JSONValue::Array ids;
    for (const std::string& id : conversations) ids.push_back(JSONValue(id));
    input.insertOrAssign("conversations", JSONValue(std::move(ids)));
  }
  if (after) input.insertOrAssign("after", *after);
  if (waitMs) input.insertOrAssign("waitMs", *waitMs);
  NotificationSummary summary = tools.call<NotificationSummary>(
      Tool(std::string(kSummaryTool)), JSONValue(std::move(input)), kTimeout);
  // The counts are the server's: counts that do not hold together make the answer
  // unreadable rather than a contract check that could stop the app.
  if (summary.badge < 0 || summary.unread < summary.badge) {
    // Badge 2 with unread 2 passes, badge 3 with unread 2 does not. Since unread must reach a
    // badge of at least 0, a negative unread count is refused too.
    throw VeltoError::unreadable(kSummaryTool);
  }
  return summary;
}

}  // namespace velto
