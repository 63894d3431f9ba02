// ChatParticipant: a person in a conversation and the agents they bring
// (ChatParticipantAgent), read leniently from the server's participant objects
// with fixed fallback words.
//
// Not for changing who takes part; the roster operations do that.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_PARTICIPANT_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_PARTICIPANT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/people/person_picture.h"

namespace velto {

// One agent a participant brings. A plain value, compared field by field.
struct ChatParticipantAgent {
  std::string agentId; // the agent's Core id, a UUID in lower case
  std::string name;
  std::string kind; // "assistant", "standing", "harness" and others
  std::optional<std::string> handle;
  bool acceptsMessages = false;
  bool yours = false;
  std::optional<std::string> wake;     // at most 40 characters when read
  std::optional<std::string> computer; // at most 255 characters when read
  std::optional<std::string> system;   // at most 120 characters when read
  std::optional<std::string> host;     // at most 255 characters when read
  std::optional<std::string> face;     // its emoji; settable

  // Stores the agent id in lower case and no face. Reports "an agent by Core's
  // id" (not a UUID) and "an agent is named" (empty name); builds the record
  // regardless.
  ChatParticipantAgent(std::string agentId, std::string name, std::string kind,
                       std::optional<std::string> handle, bool acceptsMessages,
                       bool yours, std::optional<std::string> wake,
                       std::optional<std::string> computer,
                       std::optional<std::string> system,
                       std::optional<std::string> host);

  // An object whose "agentId" is a UUID; fallback name "An agent", kind
  // "unknown". Never throws.
  [[nodiscard]] static std::optional<ChatParticipantAgent>
  read(JSONValueRef json);

  [[nodiscard]] bool isAdvancedConnection() const;
  [[nodiscard]] bool isSystemAgent() const;
  [[nodiscard]] std::optional<std::string> answersOnlyFrom() const;
  // answersOnlyFrom(), else the line of an agent system's agent.
  [[nodiscard]] std::optional<std::string> ownLine() const;

  friend bool operator==(const ChatParticipantAgent &,
                         const ChatParticipantAgent &) = default;
};

// One person in a conversation. A plain value, compared field by field.
struct ChatParticipant {
  std::string userId; // 1 to 40 characters when read
  std::string name;
  std::optional<std::string> handle;
  std::optional<PersonPicture> picture;
  std::optional<std::string> email;
  bool you = false;
  std::vector<ChatParticipantAgent> agents; // in server order

  // Memberwise; reports "someone, by id and name" when the user id or the name
  // is empty.
  ChatParticipant(std::string userId, std::string name,
                  std::optional<std::string> handle,
                  std::optional<PersonPicture> picture, bool you,
                  std::vector<ChatParticipantAgent> agents,
                  std::optional<std::string> email);

  // The most elements of "agents" read; no honest answer comes near it, and
  // further elements are never read.
  static constexpr std::int64_t maximumAgentsRead = 1000;

  // An object whose "userId" gives text of at most 40 characters; fallback name
  // "Someone"; an "email" kept only with an "@" and at most 254 characters;
  // the agents that read among the first 1000 elements of "agents". Never
  // throws.
  [[nodiscard]] static std::optional<ChatParticipant> read(JSONValueRef json);

  friend bool operator==(const ChatParticipant &,
                         const ChatParticipant &) = default;
};

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CHAT_PARTICIPANT_H_
