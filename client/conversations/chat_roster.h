// ChatRoster: who is in a conversation (each person with their agents in it) and which of
// the viewer's agents could still be brought in; and ChatAgentChange, the answer to bringing
// an agent in or taking it out. Read from the answers of the roster tools.
//
// Not for the tool calls (ChatAPI::participants, addAgent, removeAgent; SpacesAPI).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_ROSTER_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_ROSTER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/chat_bringable.h"
#include "client/conversations/chat_participant.h"
#include "client/core/json_value.h"

namespace velto {

// The people of a conversation and what the viewer could bring in; compared list by list.
// A plain value, safe to share between threads when not modified.
struct ChatRoster {
  std::vector<ChatParticipant> participants;  // each person (user id) once
  std::vector<ChatBringable> bring;           // each id once; the Velto entry first

  // Memberwise. Reports "each person once", "each agent that could come in once", "the
  // Velto first" and "nothing in both lists" (a bringable whose agent id is one of the
  // viewer's own agents); the lists are kept as given.
  ChatRoster(std::vector<ChatParticipant> participants, std::vector<ChatBringable> bring);

  // The most elements of "participants" and of "bring" read from one answer.
  static constexpr std::size_t maximumParticipantsRead = 1000;
  static constexpr std::size_t maximumBringRead = 1000;

  // No participants and nothing to bring.
  [[nodiscard]] static const ChatRoster& empty();

  // Reads the first 1000 elements of "participants" (an array, else the unreadable failure
  // naming `tool`) and of "bring" (an array, else nothing): unreadable elements and repeats dropped, the bringables the
  // viewer already has in the conversation dropped, the Velto entry first and only once.
  [[nodiscard]] static ChatRoster read(const JSONValue& answer, std::string_view tool);

  // The first participant marked as the viewer.
  [[nodiscard]] std::optional<ChatParticipant> me() const;
  // Whether the Velto can be brought in: the first bringable is the Velto entry.
  [[nodiscard]] bool veltoOut() const;
  [[nodiscard]] bool veltoHere() const { return !veltoOut(); }
  // The bringables without the Velto entry, in order.
  [[nodiscard]] std::vector<ChatBringable> addable() const;
  // The participants plus all their agents.
  [[nodiscard]] std::size_t count() const;
  // The participants plus their agents that are not advanced connections.
  [[nodiscard]] std::size_t primaryCount() const;

  friend bool operator==(const ChatRoster&, const ChatRoster&) = default;
};

// What bringing an agent in or taking it out did; compared field by field.
struct ChatAgentChange {
  bool changed = false;             // Core added or removed the agent
  std::optional<std::string> name;  // the agent's name as Core gives it; not empty
  ChatRoster roster;                // the roster after the change

  // Memberwise; reports "an agent named in words" for an empty name.
  ChatAgentChange(bool changed, std::optional<std::string> name, ChatRoster roster);

  friend bool operator==(const ChatAgentChange&, const ChatAgentChange&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_ROSTER_H_
