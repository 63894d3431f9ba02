// AgentRunComputerUse: what a run may do and did on the person's computer, as a run's detail
// and where an agent's runs go tell it, read leniently from JSON.
//
// Not the computer-access settings of an agent (agent setup) nor the computers themselves.
#ifndef VELTO_CLIENT_AGENTS_AGENT_RUN_COMPUTER_USE_H_
#define VELTO_CLIENT_AGENTS_AGENT_RUN_COMPUTER_USE_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// Computer use of a run, in words. A value; equality member by member; safe to share
// between threads.
struct AgentRunComputerUse {
  // Use of the person's computer was given to the run.
  bool given = false;
  // Whether the run used it; none when not told.
  std::optional<bool> used;
  // The sentence shown about it: trimmed, 1 to 300 characters.
  std::string words;
  // The run is going on now.
  bool live = false;

  // The computer use of a JSON object whose "words" is a string of 1 to 300 characters once
  // trimmed; none for anything else. "given" and "used" are read only as booleans (given
  // false, used none otherwise); `live` is true exactly when "run" is the string "live".
  [[nodiscard]] static std::optional<AgentRunComputerUse> read(JSONValueRef value);

  friend bool operator==(const AgentRunComputerUse&, const AgentRunComputerUse&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_RUN_COMPUTER_USE_H_
