// NotificationMode: how one conversation notifies (the default, mentions only, or mute)
// with the revision it is set under (ConversationNotificationMode); and NotificationSummary:
// the unread and badge counts of a set of conversations with the revision a later call can
// wait on.
//
// Not for reading or setting them over the network (NotificationsAPI).
#ifndef VELTO_CLIENT_HOME_NOTIFICATION_MODE_H_
#define VELTO_CLIENT_HOME_NOTIFICATION_MODE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// How one conversation notifies; stored as its raw text (`default` is a C++ keyword: that
// case is `byDefault`, stored as "default").
enum class NotificationMode { byDefault, mentions, mute };

template <>
struct RawValues<NotificationMode> {
  static constexpr std::array values{RawCase{NotificationMode::byDefault, "default"},
                                     RawCase{NotificationMode::mentions, "mentions"},
                                     RawCase{NotificationMode::mute, "mute"}};
};

// The mode of one conversation, read with its exact camelCase keys. A plain value.
struct ConversationNotificationMode {
  std::string conversationId;
  // The id of the mode's scope, as the server gives it.
  std::optional<std::string> scopeId;
  // Edits of this conversation's mode, 0 or more.
  std::int64_t revision = 0;
  NotificationMode mode = NotificationMode::byDefault;

  friend bool operator==(const ConversationNotificationMode&,
                         const ConversationNotificationMode&) = default;
};

// The unread and badge counts of a set of conversations, read with its exact camelCase
// keys. A plain value.
struct NotificationSummary {
  // One conversation's read state; its `mode` is free text.
  struct Read {
    std::string conversationId;
    std::optional<std::string> sharedId;
    std::int64_t upToSeq = 0;
    std::optional<std::int64_t> eventCursor;
    std::string mode;

    friend bool operator==(const Read&, const Read&) = default;
  };

  std::int64_t unread = 0;
  // Part of the unread.
  std::int64_t badge = 0;
  // Given back as `after` on a later call.
  std::string revision;
  std::optional<std::int64_t> preferencesRevision;
  std::optional<std::string> devicePreferences;
  std::vector<Read> reads;

  friend bool operator==(const NotificationSummary&, const NotificationSummary&) = default;
};

VELTO_STORED_FIELDS(ConversationNotificationMode, conversationId, scopeId, revision, mode)
VELTO_STORED_FIELDS(NotificationSummary::Read, conversationId, sharedId, upToSeq, eventCursor, mode)
VELTO_STORED_FIELDS(NotificationSummary, unread, badge, revision, preferencesRevision,
                    devicePreferences, reads)

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_NOTIFICATION_MODE_H_
