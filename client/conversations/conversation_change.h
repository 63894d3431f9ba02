// ConversationChange: one live change of an open conversation in the form the client
// applies it (what changed, the turn it concerns, its data and its sequence mark), made from
// one server-sent event of the conversation's stream.
//
// Not for the stream itself (client/core/event_stream.h) or for applying the change.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_CHANGE_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_CHANGE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/event_stream_fwd.h"
#include "client/core/json_value.h"

namespace velto {

// One change; compared field by field. A plain value, safe to share between threads when
// not modified.
struct ConversationChange {
  std::string kind;                   // "history", "cards", or the kind the data names
  std::optional<std::string> turnID;  // the turn the change concerns
  JSONValue data;                     // the change's data; null when there is none
  std::optional<std::string> seq;     // the event id of "history", the data's "seq" otherwise

  // The longest cards revision, in characters.
  static constexpr std::size_t maximumRevision = 200;

  // A change of the four values. Precondition "a change has a kind" (not empty) is reported
  // when broken; the change is still made.
  [[nodiscard]] static ConversationChange make(std::string kind,
                                               std::optional<std::string> turnID,
                                               JSONValue data, std::optional<std::string> seq);

  // The change one event describes, by its name (exact): "history" gives kind "history"
  // with the event's id as seq, its data unread; any other name decodes the data as JSON
  // (none when it is not JSON). "cards" needs an object whose "revision" reads as display
  // text of at most 200 characters and keeps the whole object as data; every other name
  // (the unnamed "message" among them) is readData() of the decoded value. Never throws.
  [[nodiscard]] static std::optional<ConversationChange> read(const ServerSentEvent& event);

  // The change a decoded event names itself: an object whose "kind" is a non-empty string
  // (kept untrimmed); turnID the display text of "turn_id", else of "turnId"; data the
  // member "data" (null when missing); seq the display text of "seq". None otherwise.
  [[nodiscard]] static std::optional<ConversationChange> readData(JSONValueRef value);

  // The revision of a "cards" change: the display text of its data's "revision" when it has
  // at most 200 characters; none for any other kind.
  [[nodiscard]] std::optional<std::string> cardsRevision() const;

  friend bool operator==(const ConversationChange&, const ConversationChange&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_CHANGE_H_
