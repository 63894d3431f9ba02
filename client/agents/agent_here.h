// AgentHere and StandingHere: the agents and the standing agents that work on one of the
// person's computers, as the computer page lists them, with their lenient readers.
//
// Not the computer page itself (computer_view.h) nor an agent's own page. Readers never
// throw: an element that breaks a required rule is none.
#ifndef VELTO_CLIENT_AGENTS_AGENT_HERE_H_
#define VELTO_CLIENT_AGENTS_AGENT_HERE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// An agent that works on a computer; identified by `agentID`. A value; equality field by
// field; safe to share between threads.
struct AgentHere {
  // A space the agent is in.
  struct Space {
    // Trimmed, 1 to 200 characters.
    std::string spaceID;
    // Trimmed, 1 to 200 characters.
    std::string name;
    // Trimmed, 1 to 40 characters.
    std::optional<std::string> levelName;

    friend bool operator==(const Space&, const Space&) = default;
  };

  // Trimmed, 1 to 200 characters, no white space.
  std::string agentID;
  // Trimmed, 1 to 200 characters.
  std::string name;
  // Trimmed, 1 to 200 characters; the name when the server sent none.
  std::string what;
  // At most 200, in answer order.
  std::vector<Space> spaces;
  // Trimmed, 1 to 400 characters; when the server sent none, "In " and the spaces' names
  // joined by ", ", or "In no space".
  std::string line;
  // A site path of at most 400 characters; "/agents/" and the agent id (encoded as one path
  // segment) when the server sent none that is one.
  std::string path;

  // The line of an agent in no space.
  static constexpr std::string_view inNoSpace = "In no space";

  // The agent of a JSON object with an "agentId" and a "name"; none otherwise. Spaces are
  // the objects among the first 200 "spaces" with a "spaceId" and a "name".
  [[nodiscard]] static std::optional<AgentHere> read(JSONValueRef json);

  // The identity: `agentID`.
  [[nodiscard]] const std::string& id() const& { return agentID; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const AgentHere&, const AgentHere&) = default;
};

// A standing agent placed on a computer; identified by `agentID`. A value; equality field by
// field.
struct StandingHere {
  // Trimmed, 1 to 200 characters, no white space.
  std::string agentID;
  // Trimmed, 1 to 200 characters.
  std::string name;
  // Trimmed, 1 to 80 characters.
  std::optional<std::string> handle;
  // Where it runs, in words: trimmed, 1 to 300 characters (from "where").
  std::string whereWords;
  // Trimmed, 1 to 120 characters.
  std::optional<std::string> schedule;
  // As AgentHere::path.
  std::string path;

  // The standing agent of a JSON object with an "agentId", a "name" and a "where"; none
  // otherwise.
  [[nodiscard]] static std::optional<StandingHere> read(JSONValueRef json);

  // The identity: `agentID`.
  [[nodiscard]] const std::string& id() const& { return agentID; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const StandingHere&, const StandingHere&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_HERE_H_
