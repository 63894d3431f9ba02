// ChatAgentRef: which agent a conversation or space operation names: the person's Velto,
// one agent by its Core id, or one session by its context's id; and ChatAgentPlace, where
// that agent is brought in or taken out. The access and spaces areas use the same
// reference.
//
// Not for the agents themselves; ChatBringable and the agents area read those. Values;
// thread-safe; never throw.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_AGENT_REF_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_AGENT_REF_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

struct ChatAgentRef {
  std::optional<std::string> agentID;    // a UUID in lower case
  std::optional<std::string> sessionID;  // a UUID in lower case

  // Reports "an agent by Core's id", "a session by its context's id" and "an agent or a
  // session, not both" when broken, and still makes the reference; ids kept in lower case.
  ChatAgentRef(std::optional<std::string_view> agentID,
               std::optional<std::string_view> sessionID);

  // The person's Velto: neither id.
  [[nodiscard]] static const ChatAgentRef& velto();
  [[nodiscard]] static ChatAgentRef agent(std::string_view id);
  [[nodiscard]] static ChatAgentRef session(std::string_view id);

  // "the Velto, one agent or one session": no id, or exactly one that is a UUID in any
  // case.
  [[nodiscard]] static bool isValid(std::optional<std::string_view> agentID,
                                    std::optional<std::string_view> sessionID);

  // "velto" (exactly), an agent UUID in any case, or "session:" and a session UUID; ids
  // come back in lower case. Anything else gives none.
  [[nodiscard]] static std::optional<ChatAgentRef> parse(std::string_view text);

  // "session:<id>", else the agent id, else "velto".
  [[nodiscard]] std::string wire() const;
  [[nodiscard]] bool isSession() const noexcept { return sessionID.has_value(); }

  friend bool operator==(const ChatAgentRef&, const ChatAgentRef&) = default;

 private:
  ChatAgentRef() = default;
};

// Where an agent is brought in or taken out: a conversation or a space, by its id.
struct ChatAgentPlace {
  enum class Kind { conversation, space };
  Kind kind = Kind::conversation;
  std::string id;

  [[nodiscard]] static ChatAgentPlace conversation(std::string id) {
    return {Kind::conversation, std::move(id)};
  }
  [[nodiscard]] static ChatAgentPlace space(std::string id) {
    return {Kind::space, std::move(id)};
  }

  friend bool operator==(const ChatAgentPlace&, const ChatAgentPlace&) = default;
};

}  // namespace velto

template <>
struct std::hash<velto::ChatAgentRef> {
  // For each field in order: a presence flag, then the text when present.
  std::size_t operator()(const velto::ChatAgentRef& ref) const noexcept;
};

template <>
struct std::hash<velto::ChatAgentPlace> {
  std::size_t operator()(const velto::ChatAgentPlace& place) const noexcept;
};

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_AGENT_REF_H_
