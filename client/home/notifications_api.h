// NotificationsAPI: the record of the area of notification settings and device status on the
// Core server. It holds the tool client that the area's operations use; each operation is
// declared here and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_HOME_NOTIFICATIONS_API_H_
#define VELTO_CLIENT_HOME_NOTIFICATIONS_API_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/tool_client.h"
#include "client/home/device_notification_status.h"
#include "client/home/notification_mode.h"
#include "client/home/notification_preferences.h"

namespace velto {

// The area of notification settings and device status: made from a tool client
// (`NotificationsAPI{tools}`), or handed out by VeltoAPI::notifications(). A value, cheap to
// copy (copies share the token provider, the HTTP client and the org scope); safe to share
// between threads.
//
// Every operation is one tool call of 30 seconds and blocks. A broken precondition is
// reported and throws UnexpectedFailure before any request; a broken postcondition on the
// answer is reported and throws UnexpectedFailure. An answer that does not decode with the
// exact keys throws the unreadable VeltoError naming the tool; the tool client's other
// failures pass unchanged. Revisions are the caller's: the library passes them through.
struct NotificationsAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // ---- Preferences (notifications_preferences.cpp), velto_notification_settings

  // The account and device preferences (input {}). Postcondition "revisions count edits"
  // (both revisions 0 or more).
  [[nodiscard]] NotificationPreferences preferences() const;

  // Changes the account values `account` (each sent as given) under the account revision
  // read: {"revision", "values"}. Preconditions "a revision read" (0 or more) and "the
  // account's values are notify, previews, mobile, pausedUntil and quietHours" (not empty,
  // every key one of accountKeys). Postcondition "a revision counts edits" on the answer's
  // account revision only.
  [[nodiscard]] NotificationPreferences changeAccount(const std::map<std::string, JSONValue>& account,
                                                      std::int64_t revision) const;

  // Changes this device's values `device` under the device revision read: {"revision",
  // "values", "device": true}. Preconditions "a revision read", "a device's values are
  // banners, badge, sound and bounce" (not empty, keys of deviceKeys) and "a device's value
  // is on, off or the default" (true, false or null). Postcondition "a revision counts
  // edits" on the answer's device revision only.
  [[nodiscard]] NotificationPreferences changeDevice(const std::map<std::string, JSONValue>& device,
                                                     std::int64_t revision) const;

  // ---- Conversation modes and the summary (notifications_modes.cpp)

  // The notification mode of `conversation` (velto_notification_settings with
  // {"conversationId"}, the id as given). Precondition "a conversation is named by its id"
  // (1 to 200 characters, only the length checked). A negative revision in the answer is unreadable.
  [[nodiscard]] ConversationNotificationMode mode(std::string_view conversation) const;

  // Sets `mode` on `conversation` under the mode's revision read: {"conversationId",
  // "revision", "mode"}. Preconditions "a conversation is named by its id" (1 to 200
  // characters) and "a revision read" (0 or more). An answer with another mode than the one
  // asked for is unreadable.
  [[nodiscard]] ConversationNotificationMode set(NotificationMode mode,
                                                     std::string_view conversation,
                                                     std::int64_t revision) const;

  // The unread and badge counts of `conversations` (velto_notification_summary with
  // "conversations" unless empty, "after" and "waitMs" when given). Preconditions "up to 100
  // conversations, by Core's ids" (UUIDs in either case, sent as given), "a wait of at most
  // 15 seconds, after a revision read" (waitMs 0 to 15,000, only with after) and "a revision
  // read" (after 1 to 100 characters). Postcondition "the badge counts within the unread".
  [[nodiscard]] NotificationSummary summary(const std::vector<std::string>& conversations,
                                            std::optional<std::string_view> after,
                                            std::optional<std::int64_t> waitMs) const;

  // ---- This device (notifications_device.cpp)

  // What the server knows about this device's notice delivery (velto_notification_device,
  // input {}).
  [[nodiscard]] DeviceNotificationStatus deviceStatus() const;

  // Reports the platform's notification state and the last registration failure (its first
  // 400 characters): {"status": {"authorization", "alert", "badge", "sound",
  // "registrationError" when given}}. Precondition "an error is said in words" (none or not
  // empty).
  [[nodiscard]] DeviceNotificationStatus report(const SystemNotificationState& state,
                                                std::optional<std::string_view> registrationError) const;

  // Tells the server whether the app is in use and which conversation is open:
  // {"activity": {"active", "conversationId" when given, as given}}; the answer unread.
  // Precondition "a conversation by Core's id" (none or a UUID in either case).
  [[nodiscard]] JSONValue activity(bool active, std::optional<std::string_view> conversation) const;

  // Sends a test notice under the caller's `requestKey` (velto_notification_test with
  // {"requestKey"} in lower case). Precondition "a test's request key, a UUID" (either
  // case). Postcondition "a queued notice has an id".
  [[nodiscard]] NotificationTestReceipt test(std::string_view requestKey) const;

  // Confirms that the test notice of `requestKey` was opened on this device:
  // {"requestKey" in lower case, "opened": true}. Precondition "a test's request key, a
  // UUID".
  [[nodiscard]] NotificationTestReceipt confirmTest(std::string_view requestKey) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_NOTIFICATIONS_API_H_
