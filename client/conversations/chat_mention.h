// ChatMention: one mention in a message the person composes: their own Velto, a person, or
// an agent, optionally bound to one machine; with the test of whether it may be sent and
// its wire form.
//
// Not for finding mentions in text; the composer makes them.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_MENTION_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_MENTION_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// One mention; compared field by field. Factories report broken rules and still build it.
// Wire form {"kind", "userId"?, "agentId"?, "deviceId"?}. A plain value.
struct ChatMention {
  enum class Kind { ownVelto, person, agent };

  Kind kind = Kind::ownVelto;
  std::optional<std::string> userId;    // person mentions: 1 to 40 characters
  std::optional<std::string> agentId;   // agent mentions: a UUID in lower case
  std::optional<std::string> deviceId;  // the machine the mention is bound to, a UUID

  // Reports "a machine is an exact device UUID", "the fields the kind takes", "a person by
  // their user id" and "an agent by Core's id" when broken; lower-cases the agent id.
  ChatMention(Kind kind, std::optional<std::string> userId, std::optional<std::string> agentId,
              std::optional<std::string> deviceId);

  [[nodiscard]] static ChatMention ownVelto(std::optional<std::string> deviceID = std::nullopt);
  [[nodiscard]] static ChatMention person(std::string userID);
  [[nodiscard]] static ChatMention agent(std::string agentID,
                                         std::optional<std::string> deviceID = std::nullopt);

  // Whether it may be sent: a user id exactly for a person (1 to 40 characters), an agent id
  // exactly for an agent (a UUID in any case), and a device id, when present, a UUID.
  [[nodiscard]] bool isValid() const;

  friend bool operator==(const ChatMention&, const ChatMention&) = default;
};

template <>
struct RawValues<ChatMention::Kind> {
  static constexpr std::array values{RawCase{ChatMention::Kind::ownVelto, "own_velto"},
                                     RawCase{ChatMention::Kind::person, "person"},
                                     RawCase{ChatMention::Kind::agent, "agent"}};
};

// The wire form. Decoding fails with dataCorrupted on "kind", "a mention's fields do not fit
// its kind", when the fields do not pass isValid().
template <>
struct StoredCoding<ChatMention> {
  static JSONValue encode(const ChatMention& mention);
  static ChatMention decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

template <>
struct std::hash<velto::ChatMention> {
  std::size_t operator()(const velto::ChatMention& mention) const noexcept;
};

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_MENTION_H_
