// AgentSystemWords: the texts of outside agent systems (client/agents/agent_systems.h) and
// the helpers their paths need, defined in agent_system_words.cpp and agent_systems.cpp.
#ifndef VELTO_CLIENT_AGENTS_AGENT_SYSTEM_WORDS_H_
#define VELTO_CLIENT_AGENTS_AGENT_SYSTEM_WORDS_H_

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/agent_systems.h"

namespace velto {

// The texts of outside agent systems and the helpers their paths need.
struct AgentSystemWords {
  AgentSystemWords() = delete;

  // "OpenClaw" for "openclaw", "Hermes" for any other text.
  [[nodiscard]] static std::string name(std::string_view system);
  // Whether `text` is 1 to 64 ASCII letters, digits, "_" or "-".
  [[nodiscard]] static bool isSegment(std::string_view text);
  // "/agents/systems/<keyID>/agents/<agent>/velto"; reports "a key and an agent a path
  // holds" unless both are segments.
  [[nodiscard]] static std::string connectPath(std::string_view keyID, std::string_view agent);
  // How long Full computer may be chosen for.
  [[nodiscard]] static const std::set<std::string, std::less<>>& fullUntil();

  // ---- Texts (agent_system_words.cpp)

  static constexpr std::string_view choiceTitle = "Agents you already run";
  static constexpr std::string_view choiceSub =
      "Hermes, OpenClaw or another agent system, on a server or in its cloud. Each of its "
      "agents joins Velto as one of yours, and you choose what each may reach.";
  // The versions named when a key's system is too old; only shown, never compared.
  static constexpr std::string_view hermesFloor = "0.23.1";
  static constexpr std::string_view openClawFloor = "2026.5.22";
  static constexpr std::string_view reachWords = "Reaches your Velto";
  static constexpr std::string_view reachHelp =
      "At Full computer it also uses your Velto: your memory and your connections, as one of "
      "your agents. It never answers approvals, makes caps for others or changes levels.";
  // What outsideWarning names when an agent has no channels.
  static constexpr std::string_view unnamedChannels = "its channels";

  // openClawFloor for exactly "openclaw", else hermesFloor.
  [[nodiscard]] static std::string floor(std::string_view system);
  // "agent" for exactly "openclaw", else "profile".
  [[nodiscard]] static std::string agentWord(std::string_view system);
  // The shown name of a messaging channel (exact name), else the name itself. Reports "a
  // channel" for an empty name.
  [[nodiscard]] static std::string channel(std::string_view name);
  // Each channel's shown name, in order, joined with ", ".
  [[nodiscard]] static std::string channels(const std::vector<std::string>& names);
  // The warning about an agent that reads messaging channels, naming its level of `space`.
  // Reports "an agent, its channels and the space level" when broken; with no channels it
  // names unnamedChannels.
  [[nodiscard]] static std::string outsideWarning(std::string_view name, const std::vector<std::string>& channels,
                                                  const SystemLevelInfo& space);
  // The summary of a look across the person's computers.
  [[nodiscard]] static std::string checked(const std::vector<SystemLook>& looks);
  // What is wrong with the key, when anything is.
  [[nodiscard]] static std::optional<std::string> health(const SystemKey& key);
  // The key's line: its version, then its health or its joined agents.
  [[nodiscard]] static std::string computerLine(const SystemKey& key);
  // The line of a found system: name, version, the number of its agents, and " · on".
  [[nodiscard]] static std::string foundLine(const SystemKey& key);
  // "<system name> <agent word> <name>".
  [[nodiscard]] static std::string profile(const SystemKey& key, const SystemAgent& agent);
  // profile and " · ", or nothing when the agent is shown by its own name.
  [[nodiscard]] static std::string profileBeside(const SystemKey& key, const SystemAgent& agent);
  // The agent's line: its system and place, then its level and reach, or "Not joined".
  [[nodiscard]] static std::string listLine(const SystemAgent& agent, const SystemKey& key);
  // "Connect <shown name> to your Velto".
  [[nodiscard]] static std::string connectTitle(const SystemAgent& agent);
  // What connecting an agent at Full computer means.
  [[nodiscard]] static std::string connectCaption(const SystemKey& key, const SystemAgent& agent);
  // The words under a one-time sign-in.
  [[nodiscard]] static std::string connectAfter(const SystemAgent& agent, const SystemConnectCode& code);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_SYSTEM_WORDS_H_
