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
#include "client/core/json_value.h"

namespace velto::answer_walk {
class InPlaceWalk;
}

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
  // false when the reader refuses the message. Throws AnswerCursor::Unsure where the walk
  // cannot vouch for the text, and DecodingError for a message that is not JSON.
  [[nodiscard]] bool read(AnswerCursor& in, bool shared, ThreadMessage& out);

 private:
  // The message from its text, walked in place.
  Outcome readText(answer_walk::InPlaceWalk& in, bool shared, ThreadMessage& out);

  struct ImageSource {
    MemberText data;
    MemberText mediaType;
    MemberText camelType;
  };
  // Of each member's place in a key list (and of the object's start), the place of the
  // member that followed it in the last such object read: the objects of a page mostly list
  // their members in one order, so that member is looked for first.
  class MemberOrder {
   public:
    // Places up to this many; the start of an object is kStart.
    static constexpr std::size_t kStart = 64;
    [[nodiscard]] std::size_t after(std::size_t previous) const noexcept {
      return after_[previous];
    }
    void saw(std::size_t previous, std::size_t place) noexcept {
      after_[previous] = static_cast<std::uint8_t>(place);
    }

   private:
    std::array<std::uint8_t, kStart + 1> after_{};
  };
  MemberOrder messageOrder_;
  MemberOrder authorOrder_;
  MemberOrder rowOrder_;
  MemberOrder blockOrder_;
  MemberOrder sourceOrder_;
  // Kept from message to message, so that their room is reused.
  std::vector<ReactionRowMembers> rows_;
  std::vector<ImageSource> images_;
};

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_MESSAGE_TEXT_READER_H_
