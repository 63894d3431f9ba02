// AccessLine: one agent in one space on the access page, with the level at which the other
// side may ask it, and the reader of a column of such lines.
//
// Not the agents of a direction between two people (AccessDirection, person_access.h).
#ifndef VELTO_CLIENT_ACCESS_ACCESS_LINE_H_
#define VELTO_CLIENT_ACCESS_ACCESS_LINE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/access/agent_level.h"
#include "client/conversations/chat_agent_ref.h"
#include "client/core/json_value.h"

namespace velto {

// One agent in one space. A value; equality member by member; identified by id().
struct AccessLine {
  // The most elements of a column read.
  static constexpr std::size_t maxLines = 200;
  // The kind that marks a line about the assistant rather than an agent.
  static constexpr std::string_view assistantKind = "assistant";

  // 1 to 200 characters each.
  std::string spaceID;
  std::string space;
  std::string agentID;
  std::string agent;
  AgentLevel level;
  // At most 40 characters; "assistant" marks the assistant (see ref()).
  std::optional<std::string> kind;
  // At most 40 characters.
  std::optional<std::string> wake;

  // The space's id, "/", the agent's id.
  [[nodiscard]] std::string id() const;

  // The agent the line names: none without a kind; the person's Velto for the kind
  // "assistant"; for any other kind, the agent by its id (kept in lower case) when the id is
  // a UUID, else none.
  [[nodiscard]] std::optional<ChatAgentRef> ref() const;

  // The line of an object with a "spaceId" and an "agentId" of at most 200 characters, a
  // "space" and an "agent" (each cut to 200) and a level read under the why key "why";
  // "kind" and "wake" are dropped (none) when longer than 40 characters. None when any of
  // the required parts does not read. Never fails.
  [[nodiscard]] static std::optional<AccessLine> read(JSONValueRef json);

  // The lines of an array: the first 200 elements, unreadable ones skipped, each line id
  // once (the first stays). Empty for anything but an array. Never fails.
  [[nodiscard]] static std::vector<AccessLine> readList(JSONValueRef json);

  friend bool operator==(const AccessLine&, const AccessLine&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_ACCESS_LINE_H_
