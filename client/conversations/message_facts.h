// Facts a message carries beside its content: the sessions and people it mentions
// (ThreadMessage.readSessionMentions, ThreadMessage.readPersonMentions), who said it, in
// words (ThreadMessage.readSaidBy), and which message it answers
// (ThreadMessage.readReplyTarget).
//
// Not for the message's content blocks, receipts or repliers; those have their own readers.
#ifndef VELTO_CLIENT_CONVERSATIONS_MESSAGE_FACTS_H_
#define VELTO_CLIENT_CONVERSATIONS_MESSAGE_FACTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// How many elements of a mentions array are looked at.
inline constexpr std::int64_t maximumMentions = 20;

// The said-by line of an agent that has no usable name or slug.
inline constexpr std::string_view anAgentWords = "An agent";
// The display name the server gives the viewer's own messages.
inline constexpr std::string_view youWords = "You";

// The sessions a message mentions: among the first 20 elements of its "mentions" array, the
// non-empty objects whose "kind" is the string "session" and that have "contextId", else
// "context_id", whose display text is a UUID; lower-cased, each once, in order of first
// appearance. Postcondition "each session once, bounded". Never throws.
[[nodiscard]] std::vector<std::string> readSessionMentions(JSONValueRef mentions);

// The people a message mentions: as readSessionMentions with "kind" "person" and
// "person_id", else "personId". Never throws.
[[nodiscard]] std::vector<std::string> readPersonMentions(JSONValueRef mentions);

// Who said a message, in words, from the message and its author. Only for a message with a
// said-by object ("saidBy", else "said_by", an object) or an author whose "kind" is "agent"
// or "system": the author's display name ("displayName", else "display_name") unless it is
// exactly "You"; else, with a said-by object whose "slug" matches [a-z0-9][a-z0-9-]{0,62},
// "@" and the slug; else "An agent". None otherwise. Postcondition "who said it, in words".
[[nodiscard]] std::optional<std::string> readSaidBy(JSONValueRef message, JSONValueRef author);

// The message a message answers: inside "staffMessage", else "staff_message" for the role
// "user", and inside "managedReport", else "managed_report" for any other role, the display
// text of "replyToMessageId", else "reply_to_message_id", when it is a UUID, lower-cased.
// None otherwise; the message's own keys are never looked at.
[[nodiscard]] std::optional<std::string> readReplyTarget(JSONValueRef message,
                                                         std::string_view role);

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_MESSAGE_FACTS_H_
