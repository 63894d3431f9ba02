// ChatMention: whom a message the person composes mentions (their own assistant, a person,
// or an agent, optionally on one machine), with its factories, its test before sending and
// its wire form inside a message's "mentions".
//
// Not for finding whom to mention or for sending; the composer and the send operation do.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_MENTION_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_MENTION_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// One mention; compared and hashed over all fields. A plain value, safe to share between
// threads when not modified.
struct ChatMention {
  // Who is mentioned.
  enum class Kind { ownVelto, person, agent };

  Kind kind = Kind::ownVelto;
  std::optional<std::string> userId;    // the person's user id (person mentions)
  std::optional<std::string> agentId;   // the agent's Core id, a lower-case UUID (agent mentions)
  std::optional<std::string> deviceId;  // the machine the mention is bound to, a device UUID

  // The longest user id, in characters.
  static constexpr std::size_t maximumUserID = 40;

  // A mention of the four values, the agent id lower-cased. Each broken rule is reported and
  // the mention still made: "a machine is an exact device UUID", "the fields the kind
  // takes" (a user id exactly for a person, then an agent id exactly for an agent), "a
  // person by their user id" (1 to 40 characters), "an agent by Core's id" (a UUID).
  [[nodiscard]] static ChatMention make(Kind kind, std::optional<std::string> userID,
                                        std::optional<std::string> agentID,
                                        std::optional<std::string> deviceID);
  // The person's own assistant, optionally on one machine.
  [[nodiscard]] static ChatMention ownVelto(std::optional<std::string> deviceID);
  // A person by user id.
  [[nodiscard]] static ChatMention person(std::string userID);
  // An agent by its Core id, optionally on one machine.
  [[nodiscard]] static ChatMention agent(std::string agentID, std::optional<std::string> deviceID);

  // Whether the mention may be sent: a user id exactly for a person (1 to 40 characters), an
  // agent id exactly for an agent (a UUID in either case), and any device id a UUID.
  [[nodiscard]] bool isValid() const;

  friend bool operator==(const ChatMention&, const ChatMention&) = default;
};

template <>
struct RawValues<ChatMention::Kind> {
  static constexpr std::array values{RawCase{ChatMention::Kind::ownVelto, "own_velto"},
                                     RawCase{ChatMention::Kind::person, "person"},
                                     RawCase{ChatMention::Kind::agent, "agent"}};
};

VELTO_STORED_FIELDS(ChatMention, kind, userId, agentId, deviceId)

// The wire form: "kind" (its raw value) and "userId", "agentId", "deviceId" each only when
// present. Decoding needs a known "kind"; values that would not be valid fail with a
// dataCorrupted error on "kind": "a mention's fields do not fit its kind". The agent id
// comes back lower-cased.
template <>
struct StoredCoding<ChatMention> {
  static constexpr std::string_view doNotFit = "a mention's fields do not fit its kind";
  static JSONValue encode(const ChatMention& mention);
  static ChatMention decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

// Hashes over all four fields (with their presence), agreeing with ==.
template <>
struct std::hash<velto::ChatMention> {
  std::size_t operator()(const velto::ChatMention& mention) const noexcept;
};

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_MENTION_H_
