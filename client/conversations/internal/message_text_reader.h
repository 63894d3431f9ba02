// Reading one message of a page straight from the answer's text (AnswerCursor), to the
// message ThreadMessage::readSharedInto or readOwnInto reads from its JSONValue, for the
// messages that hold only the common members and shapes. Internal to client/conversations.
//
// Not a reader of its own: a message holding anything else is left to the JSONValue readers
// (needsValue), which decide it.
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_MESSAGE_TEXT_READER_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_MESSAGE_TEXT_READER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "client/conversations/internal/message_members.h"
#include "client/conversations/thread_message.h"
#include "client/core/answer_cursor.h"
#include "client/core/internal/answer_walk.h"
#include "client/core/json_value.h"

namespace velto::conversations_internal {

// The JSONValue of `text`, a value the walk met inside `depth` arrays and objects, as the
// JSONValue of the whole answer holds it: AnswerCursor::Unsure when the answer would nest
// too deep for the walk to vouch for it.
[[nodiscard]] JSONValue valueOfText(std::string_view text, std::size_t depth);

class MessageTextReader {
 public:
  enum class Outcome {
    read,        // the message was read into `out`
    refused,     // the reader refuses the message
    needsValue,  // the message is to be read from its JSONValue
  };

  // Reads the cursor's current value, an object, into `out`, a message fresh from the
  // default constructor, by the shared reader's rules or the own reader's: from the text
  // where the message holds only the members and shapes read here, else from the message's
  // own JSONValue (ThreadMessage::readSharedInto, readOwnInto). The value is taken whole;
  // false, leaving `out` partly set, when the reader refuses the message. Throws
  // AnswerCursor::Unsure where the walk cannot vouch for the text, and DecodingError for a
  // message that is not JSON.
  [[nodiscard]] bool read(AnswerCursor& in, bool shared, ThreadMessage& out);

 private:
  // The message from its text, walked in place.
  Outcome readText(answer_walk::InPlaceValue& message, bool shared, ThreadMessage& out);

  struct ImageSource {
    MemberText data;
    MemberText mediaType;
    MemberText camelType;
  };
  // The member orders of the messages and of the objects in them, learnt as they are read.
  answer_walk::MemberOrder messageOrder_;
  answer_walk::MemberOrder authorOrder_;
  answer_walk::MemberOrder rowOrder_;
  answer_walk::MemberOrder blockOrder_;
  answer_walk::MemberOrder sourceOrder_;
  // Kept from message to message, so that their room is reused.
  std::vector<ReactionRowMembers> rows_;
  std::vector<ImageSource> images_;
};

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_MESSAGE_TEXT_READER_H_
