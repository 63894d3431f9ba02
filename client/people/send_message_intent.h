// The communication records a message notice is updated from: who sent it (a person with a
// handle, a display name and a picture), who receives it, and the send-message intent that
// ties them to the conversation, with the interaction that is donated for it.
//
// Not a desktop notification: a notice platform (notice_platform.h) turns a content and its
// intent into what the desktop shows. Plain values, safe to share between threads.
#ifndef VELTO_CLIENT_PEOPLE_SEND_MESSAGE_INTENT_H_
#define VELTO_CLIENT_PEOPLE_SEND_MESSAGE_INTENT_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "contract/raw_value.h"

namespace velto {

// How a person is reached: a value and the kind of value it is.
struct PersonHandle {
  // Raw values "unknown", "emailAddress", "phoneNumber".
  enum class Type { unknown, emailAddress, phoneNumber };

  std::string value;
  Type type = Type::unknown;

  friend bool operator==(const PersonHandle&, const PersonHandle&) = default;
};

template <>
struct RawValues<PersonHandle::Type> {
  static constexpr std::array values{RawCase{PersonHandle::Type::unknown, "unknown"},
                                     RawCase{PersonHandle::Type::emailAddress, "emailAddress"},
                                     RawCase{PersonHandle::Type::phoneNumber, "phoneNumber"}};
};

// One person of a communication. No name components are ever set, so none are kept.
struct IntentPerson {
  PersonHandle handle;
  std::optional<std::string> displayName;
  // The person's picture as JPEG bytes.
  std::optional<std::string> image;
  std::optional<std::string> contactIdentifier;
  std::optional<std::string> customIdentifier;
  // Whether this is the device's user.
  bool isMe = false;

  friend bool operator==(const IntentPerson&, const IntentPerson&) = default;
};

// A message sent to the device's user, as the desktop shows a message from a person.
struct SendMessageIntent {
  // Raw value "text".
  enum class OutgoingMessageType { text };

  // The device's user first; the sender too in a group conversation.
  std::vector<IntentPerson> recipients;
  OutgoingMessageType outgoingMessageType = OutgoingMessageType::text;
  // The message's text.
  std::string content;
  // The conversation's name, for a group conversation with a title.
  std::optional<std::string> speakableGroupName;
  std::optional<std::string> conversationIdentifier;
  std::optional<std::string> serviceName;
  IntentPerson sender;

  friend bool operator==(const SendMessageIntent&, const SendMessageIntent&) = default;
};

template <>
struct RawValues<SendMessageIntent::OutgoingMessageType> {
  static constexpr std::array values{RawCase{SendMessageIntent::OutgoingMessageType::text, "text"}};
};

// The intent wrapped for donation, with no response.
struct Interaction {
  // Raw values "unspecified", "outgoing", "incoming".
  enum class Direction { unspecified, outgoing, incoming };

  SendMessageIntent intent;
  Direction direction = Direction::unspecified;

  friend bool operator==(const Interaction&, const Interaction&) = default;
};

template <>
struct RawValues<Interaction::Direction> {
  static constexpr std::array values{RawCase{Interaction::Direction::unspecified, "unspecified"},
                                     RawCase{Interaction::Direction::outgoing, "outgoing"},
                                     RawCase{Interaction::Direction::incoming, "incoming"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_SEND_MESSAGE_INTENT_H_
