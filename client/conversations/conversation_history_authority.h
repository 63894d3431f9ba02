// ConversationHistoryAuthority: the permission under which this viewer reads one incarnation
// of a conversation's viewer copy, with its times, and the rule that keeps its expiry from
// moving later within one incarnation. Built by the history read; stored by the host app.
//
// Not the binding that ties a read or send to it (conversation_history_binding.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_AUTHORITY_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_AUTHORITY_H_

#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/core/stored_form.h"

namespace velto {

// One authority; compared field by field. Stored with the field names as keys; incarnation
// and authorizedAt required, the rest optional. A plain value, safe to share between
// threads when not modified.
struct ConversationHistoryAuthority {
  std::string incarnation;               // a new incarnation means a new authority
  std::optional<std::string> spaceID;    // the copy's space when it is a space discussion
  Date authorizedAt;                     // when Core authorised the viewer
  std::optional<Date> departureAt;       // when the viewer left the copy
  std::optional<Date> expiresAt;         // when the authority ends
  std::optional<Date> acceptedWall;      // wall-clock time at which the client accepted it
  std::optional<double> acceptedUptime;  // device uptime in seconds at that same moment

  // This authority with its expiry held to the earlier one when `kept` (the authority kept
  // before) belongs to the same incarnation (exact text) and has an expiry: the earlier of
  // this expiry (or, without one, the kept one's) and the kept one's. Otherwise unchanged.
  [[nodiscard]] ConversationHistoryAuthority retainingExpiry(
      const std::optional<ConversationHistoryAuthority>& kept) const;

  friend bool operator==(const ConversationHistoryAuthority&,
                         const ConversationHistoryAuthority&) = default;
};

VELTO_STORED_FIELDS(ConversationHistoryAuthority, incarnation, spaceID, authorizedAt, departureAt,
                    expiresAt, acceptedWall, acceptedUptime)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_HISTORY_AUTHORITY_H_
