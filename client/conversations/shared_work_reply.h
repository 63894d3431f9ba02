// SharedWorkReply: where the reply of delegated work was shared (the space, its name, the
// message and the root of its discussion), with its lenient reader.
//
// Not for opening the space or the discussion.
#ifndef VELTO_CLIENT_CONVERSATIONS_SHARED_WORK_REPLY_H_
#define VELTO_CLIENT_CONVERSATIONS_SHARED_WORK_REPLY_H_

#include <cstddef>
#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// A shared reply; compared field by field. A plain value, safe to share between threads
// when not modified.
struct SharedWorkReply {
  std::string spaceID;           // 26 digits and Crockford letters, case kept
  std::string spaceName;         // 1 to 200 characters
  std::string messageID;         // lower-case UUID
  std::string rootID;            // lower-case UUID
  bool namedDiscussion = false;  // the root is a named discussion

  // The longest space name, in characters.
  static constexpr std::size_t maximumSpaceName = 200;

  // The reply of a JSON object, snake_case keys first ("space_id", else "spaceId"; the
  // first decides whenever present): the space id (display text of exactly 26 bytes that
  // can name a history target, case kept), the space name (display text of at most 200
  // characters), the message and root ids (UUIDs, kept lower-cased) and the boolean
  // "named_discussion"; none when any of them breaks its rule. Never throws.
  [[nodiscard]] static std::optional<SharedWorkReply> read(JSONValueRef json);

  // The discussion the reply sits in: the root of a named discussion; otherwise the root
  // unless it is the message itself (a reply on the main road), then none.
  [[nodiscard]] std::optional<std::string> discussionID() const;

  friend bool operator==(const SharedWorkReply&, const SharedWorkReply&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_SHARED_WORK_REPLY_H_
