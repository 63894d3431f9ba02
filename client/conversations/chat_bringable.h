// ChatBringable: one agent the viewer could bring into a conversation (their Velto, a
// standing agent, an agent on a computer or of an outside agent system), read from the
// roster answer, with the lines a picker shows for it.
//
// Not for agents already in the conversation (ChatParticipantAgent) nor for bringing one in
// (ChatAPI::addAgent).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_BRINGABLE_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_BRINGABLE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "client/conversations/chat_agent_ref.h"
#include "client/core/json_value.h"

namespace velto {

// One agent that could come in; identified by id() (its reference's wire form), compared
// field by field. A plain value, safe to share between threads when not modified.
struct ChatBringable {
  ChatAgentRef ref;                     // the Velto entry has neither id
  std::string name;                     // not blank
  std::string kind;                     // "assistant", "standing", "harness" or another
  std::optional<std::string> handle;
  bool acceptsMessages = false;         // for a standing agent: answers when mentioned
  std::optional<std::string> wake;      // at most 40 characters
  std::optional<std::string> computer;  // at most 255 characters
  std::optional<std::string> system;    // at most 120 characters
  std::optional<std::string> host;      // at most 255 characters
  std::vector<std::string> warnings;    // at most 10, each 1 to 500 characters

  static constexpr std::size_t maximumWake = 40;
  static constexpr std::size_t maximumComputer = 255;
  static constexpr std::size_t maximumSystem = 120;
  static constexpr std::size_t maximumHost = 255;
  static constexpr std::size_t maximumWarnings = 10;
  static constexpr std::size_t maximumWarning = 500;

  // Memberwise. Reports "an agent is named" (a blank name) and "the Velto is the person's
  // assistant" (no id and a kind other than "assistant"); the value is made all the same.
  ChatBringable(ChatAgentRef ref, std::string name, std::string kind,
                std::optional<std::string> handle, bool acceptsMessages,
                std::optional<std::string> wake, std::optional<std::string> computer,
                std::optional<std::string> system, std::optional<std::string> host,
                std::vector<std::string> warnings);

  // One bringable object of a roster answer: "velto" as its agent, or kind "assistant",
  // gives the Velto entry ("Your Velto" without a name); any other needs a UUID agent id
  // ("agentId", else "agent") and a name or handle. Texts over their bound are dropped.
  // None for anything else; never throws.
  [[nodiscard]] static std::optional<ChatBringable> read(JSONValueRef json);

  // The first 10 elements of an array read as display text, kept with 1 to 500 characters;
  // anything but an array gives none.
  [[nodiscard]] static std::vector<std::string> readWarnings(JSONValueRef json);

  // The wire form of its reference.
  [[nodiscard]] std::string id() const { return ref.wire(); }
  // Whether this is the Velto entry (neither id).
  [[nodiscard]] bool isVelto() const { return !ref.agentID && !ref.sessionID; }
  [[nodiscard]] bool isAdvancedConnection() const;
  [[nodiscard]] std::optional<std::string> answersOnlyFrom() const;
  [[nodiscard]] std::optional<std::string> ownLine() const;
  // An outside agent system's agent with warnings: the warnings joined by single spaces.
  [[nodiscard]] std::optional<std::string> warningLine() const;
  // The picker's line, never empty: "Bring your Velto" for the Velto entry; else the name
  // and the own line; else a standing agent's "@handle · Answers when mentioned" or
  // "· Updates only"; else the name and " · Reads and posts here; finds mentions when it
  // checks".
  [[nodiscard]] std::string line() const;

  friend bool operator==(const ChatBringable&, const ChatBringable&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_BRINGABLE_H_
