// MachineWork and MachineWorkChange: who does the work on one computer of the fleet (whether
// the person's assistant takes work there, whether sessions are woken, which agents are off,
// whether all work is paused), as the server reports it, and a change to it.
//
// Not the operations that change it (AgentsAPI::pauseMachine, resumeMachine, setWork) nor
// the computer's other facts (Machine).
#ifndef VELTO_CLIENT_AGENTS_MACHINE_WORK_H_
#define VELTO_CLIENT_AGENTS_MACHINE_WORK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The work state of one computer. Every key may be missing or null; a value of another kind
// fails the decoding. A value; equality member by member.
struct MachineWork {
  std::optional<std::string> deviceId;
  std::optional<bool> assistant;
  std::optional<bool> wakes;
  std::optional<std::vector<std::string>> agentsOff;
  std::optional<bool> paused;
  std::optional<std::string> pausedAt;
  std::optional<std::string> pausedUntil;

  // `assistant`, true when missing.
  [[nodiscard]] bool takesAssistant() const { return assistant.value_or(true); }
  // `wakes`, true when missing.
  [[nodiscard]] bool wakesSessions() const { return wakes.value_or(true); }
  // Whether `paused` is true.
  [[nodiscard]] bool isPaused() const { return paused.value_or(false); }
  // AgentTime::date of `pausedUntil`.
  [[nodiscard]] std::optional<Date> pausedUntilDate() const;
  // False when an entry of `agentsOff` equals `agent`, both lower-cased; true otherwise.
  [[nodiscard]] bool runs(std::string_view agent) const;

  friend bool operator==(const MachineWork&, const MachineWork&) = default;
};

// Decodes as MachineWork says; "agentsOff" keeps its first reading::kListBound names (the list
// has no bound of its own), and the names past it are never read. Never encoded.
template <>
struct StoredCoding<MachineWork> {
  static MachineWork decode(const JSONValue& value, StoredPath& path);
};

// The answer of the tools that change a computer's work: "machine", required.
struct MachineWorkAnswer {
  MachineWork machine;
  friend bool operator==(const MachineWorkAnswer&, const MachineWorkAnswer&) = default;
};

VELTO_STORED_FIELDS(MachineWorkAnswer, machine)

// A change to the work on one computer. A value; equality member by member; its fields may
// be changed after it is made.
struct MachineWorkChange {
  // One agent switched on or off here.
  struct Switch {
    // The agent's id or slug, unchanged.
    std::string agent;
    bool on = true;

    // Stores the arguments. Precondition "an agent is named by its id or @slug"
    // (AgentsAPI::isRef), reported only.
    [[nodiscard]] static Switch make(std::string agent, bool on);

    friend bool operator==(const Switch&, const Switch&) = default;
  };

  // Whether the assistant takes work; none leaves it.
  std::optional<bool> assistant;
  // Whether sessions are woken; none leaves it.
  std::optional<bool> wakeSessions;
  // Agents to switch; empty leaves them.
  std::vector<Switch> agents;

  // The most switches a change may hold.
  static constexpr std::size_t maxAgents = 500;

  // Stores the arguments. Preconditions, reported only: "at most 500 agents" and "each agent
  // once" (no two agents equal once lower-cased).
  [[nodiscard]] static MachineWorkChange make(std::optional<bool> assistant,
                                              std::optional<bool> wakeSessions,
                                              std::vector<Switch> agents);

  // Whether the change sets nothing.
  [[nodiscard]] bool isEmpty() const { return !assistant && !wakeSessions && agents.empty(); }
  // Whether no two switches name one agent, compared lower-cased.
  [[nodiscard]] bool namesEachAgentOnce() const;

  friend bool operator==(const MachineWorkChange&, const MachineWorkChange&) = default;
};

// The input of velto_machine_work: a computer's device id, exactly as the caller gave it, and
// the change, written flat.
struct MachineWorkInput {
  std::string deviceId;
  MachineWorkChange change;

  // {"deviceId"; "assistant" and "wakeSessions" only when set; "agents" only when the change
  // has switches: one {"agent", "on"} object per switch, in order}.
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const MachineWorkInput&, const MachineWorkInput&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_MACHINE_WORK_H_
