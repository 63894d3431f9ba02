// Outside agent systems: other makers' agent programs the person already runs (Hermes,
// OpenClaw), each running instance known by a key (SystemKey) whose agents (SystemAgent)
// may join the person's fleet at a level of reach (AgentSystemLevel). Also the systems found
// that still need setting up (SystemSetup), the outcome of a look on one computer
// (SystemLook), a gateway's approval (SystemApproval), what the person chose for an agent
// (SystemAgentChoice), the one-time sign-in of an agent (SystemConnectCode), and the whole
// read (AgentSystemsRead). AgentSystemWords holds the texts and the path helpers.
//
// Every record is a plain value made from one answer; readers never throw: what they cannot
// use they drop or replace with the fallback stated beside the field.
#ifndef VELTO_CLIENT_AGENTS_AGENT_SYSTEMS_H_
#define VELTO_CLIENT_AGENTS_AGENT_SYSTEMS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// How far an agent of an outside system reaches, in this order.
enum class AgentSystemLevel { space, local, full };

// The three levels, in order.
inline constexpr std::array<AgentSystemLevel, 3> kAgentSystemLevels{
    AgentSystemLevel::space, AgentSystemLevel::local, AgentSystemLevel::full};

// "space", "local" or "full".
[[nodiscard]] std::string_view rawValue(AgentSystemLevel level);
// The level named exactly by `raw`, else none.
[[nodiscard]] std::optional<AgentSystemLevel> agentSystemLevel(std::string_view raw);
// The level's own words: "Here", "Folders", "Full computer".
[[nodiscard]] std::string_view fallback(AgentSystemLevel level);

// One agent of an outside system, as one of the person's agents.
struct SystemAgent {
  std::string name;  // the system's own name of the agent (1 to 64 characters)
  std::optional<std::string> agentID;
  std::optional<std::string> label;
  std::string shownName;  // "shownName", else label, else name
  bool joined = false;
  bool paused = false;
  AgentSystemLevel level = AgentSystemLevel::space;
  std::string levelWords;
  std::vector<std::string> channels;  // each once, in order
  std::vector<std::string> warnings;
  std::optional<std::string> fullUntil;  // only at Full computer
  std::optional<std::string> levelNote;
  std::optional<std::string> fullWarning;
  bool reachesVelto = false;
  std::optional<std::string> reachNote;    // only when it does not reach Velto
  std::optional<std::string> connectPath;  // only the path the client builds itself

  [[nodiscard]] const std::string& id() const& { return name; }
  const std::string& id() const&& = delete;  // would dangle
  [[nodiscard]] bool connects() const { return connectPath.has_value(); }

  // The agent in `json` of the key `keyID`; none without a usable "name".
  [[nodiscard]] static std::optional<SystemAgent> read(JSONValueRef json, std::string_view keyID);

  bool operator==(const SystemAgent&) const = default;
};

// One running instance of an outside system known to Velto.
struct SystemKey {
  std::string keyID;
  std::optional<std::string> handle;
  std::string name;
  std::string system;      // "hermes" when not given
  std::string systemName;  // the name that goes with `system` when not given
  bool local = false;
  std::optional<std::string> machine;
  std::optional<std::string> deviceID;  // a UUID, lower-cased
  std::optional<std::string> host;
  std::string place;
  std::string state;  // "found", "on" or "off"
  std::optional<std::string> version;
  bool versionOK = true;
  std::string health;  // "ok", "unreachable", "refused", "too_old" or "unchecked"
  std::vector<std::string> warnings;
  std::vector<SystemAgent> agents;  // each name once
  bool setAside = false;

  [[nodiscard]] const std::string& id() const& { return keyID; }
  const std::string& id() const&& = delete;  // would dangle
  [[nodiscard]] bool found() const { return state == "found"; }

  // The key in `json`; none without a usable "keyId" or "name".
  [[nodiscard]] static std::optional<SystemKey> read(JSONValueRef json);

  bool operator==(const SystemKey&) const = default;
};

// Why a found system still needs setting up.
enum class SystemSetupKind { gateway, remote, settings };

[[nodiscard]] std::string_view rawValue(SystemSetupKind kind);
// The kind's own words ("Its gateway isn't set up yet", ...).
[[nodiscard]] std::string_view fallback(SystemSetupKind kind);

// A system found on a computer that is not usable yet.
struct SystemSetup {
  std::string keyID;
  std::string system;  // "hermes" or "openclaw"
  std::string systemName;
  std::optional<std::string> deviceID;
  std::string place;
  std::optional<std::string> version;
  SystemSetupKind kind = SystemSetupKind::gateway;
  std::string words;

  [[nodiscard]] const std::string& id() const& { return keyID; }
  const std::string& id() const&& = delete;  // would dangle

  // The setup in `json`; none without a usable "keyId", "system" or "setup".
  [[nodiscard]] static std::optional<SystemSetup> read(JSONValueRef json);

  bool operator==(const SystemSetup&) const = default;
};

// What one of the person's computers did when asked to look for outside systems.
struct SystemLook {
  enum class Outcome { looked, offline, busy, failed, updateRequired };

  std::string name;
  Outcome outcome = Outcome::failed;

  // The outcome named exactly by `raw` ("update_required" for updateRequired), else none.
  [[nodiscard]] static std::optional<Outcome> outcomeNamed(std::string_view raw);

  bool operator==(const SystemLook&) const = default;
};

// The gateway must approve Velto as a device first.
struct SystemApproval {
  // What to tell the person when the server gives no words.
  static constexpr std::string_view fallbackWords =
      "Approve Velto as a device where the gateway runs, then try again.";

  std::optional<std::string> request;  // the gateway's request id
  std::string words;

  // The command the person runs where the gateway runs: the approval of the request, else
  // the list of requests.
  [[nodiscard]] std::string command() const;

  // The approval in `json`; none unless it is an object. A request id is 1 to 64 ASCII
  // letters, digits and "-", as sent, starting with a letter or digit (so it can never be
  // taken for an option of the command).
  [[nodiscard]] static std::optional<SystemApproval> read(JSONValueRef json);

  bool operator==(const SystemApproval&) const = default;
};

// The answer to adding a system on a server: the new key, or an approval to give first.
struct SystemServerAnswer {
  std::variant<SystemKey, SystemApproval> value;

  [[nodiscard]] const SystemKey* added() const& { return std::get_if<SystemKey>(&value); }
  const SystemKey* added() const&& = delete;  // would dangle
  [[nodiscard]] const SystemApproval* approval() const& { return std::get_if<SystemApproval>(&value); }
  const SystemApproval* approval() const&& = delete;  // would dangle

  bool operator==(const SystemServerAnswer&) const = default;
};

// What the person chose for one agent of a key.
struct SystemAgentChoice {
  std::string name;
  bool joined = false;
  std::string level;  // a level's raw value
  std::optional<bool> paused;
  std::optional<std::string> until;  // how long Full computer lasts

  // Reports "an agent by its name" and "how long, only for Full computer" when broken, and
  // makes the choice all the same.
  SystemAgentChoice(std::string name, bool joined, AgentSystemLevel level,
                    std::optional<bool> paused = std::nullopt,
                    std::optional<std::string> until = std::nullopt);

  // Whether `until` is none, or one of AgentSystemWords::fullUntil at Full computer.
  [[nodiscard]] bool untilFits() const;

  // {"name", "joined", "level", "paused" and "until" when present}.
  [[nodiscard]] JSONValue encoded() const;

  bool operator==(const SystemAgentChoice&) const = default;
};

// One step of connecting an agent: what to paste or run.
struct SystemConnectStep {
  std::int64_t index = 0;  // among the steps kept, from 0
  std::string title;
  std::string text;

  [[nodiscard]] std::int64_t id() const { return index; }

  bool operator==(const SystemConnectStep&) const = default;
};

// The one-time sign-in of an agent of an outside system. The code is only inside one
// step's text; the text form never shows a step.
struct SystemConnectCode {
  std::string shownName;
  std::string expiresAt;
  std::vector<SystemConnectStep> steps;

  // The hour and minute of expiresAt (its characters 12 to 16).
  [[nodiscard]] std::string until() const;
  // "SystemConnectCode(<n> steps)".
  [[nodiscard]] std::string description() const;

  // The code in a connect answer, with `shownName` when the answer names none; none
  // unless exactly one step holds the code. A step whose title or text holds a control
  // character (other than line feed and tab) or a bidirectional format character is
  // dropped.
  [[nodiscard]] static std::optional<SystemConnectCode> read(JSONValueRef json,
                                                             const std::string& shownName);

  bool operator==(const SystemConnectCode&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SystemConnectCode& code);

// The words of one level.
struct SystemLevelInfo {
  AgentSystemLevel level = AgentSystemLevel::space;
  std::string words;  // never empty
  std::optional<std::string> help;

  // Reports "a level has a name" when `words` is empty.
  SystemLevelInfo(AgentSystemLevel level, std::string words, std::optional<std::string> help);

  [[nodiscard]] std::string_view id() const { return rawValue(level); }

  bool operator==(const SystemLevelInfo&) const = default;
};

// Everything the person's outside systems currently show.
struct AgentSystemsRead {
  std::vector<SystemKey> keys;      // each keyID once
  std::vector<SystemSetup> setups;  // each keyID once
  std::vector<SystemLevelInfo> levels;  // space, local, full
  std::vector<SystemLook> looked;

  // Reports "each key once", "each setup once" and "each level once, in order" when
  // broken, and makes the read all the same.
  AgentSystemsRead(std::vector<SystemKey> keys, std::vector<SystemSetup> setups,
                   std::vector<SystemLevelInfo> levels, std::vector<SystemLook> looked);

  // No keys, setups or looks, and the three levels in their own words.
  [[nodiscard]] static const AgentSystemsRead& empty();

  // The answer of velto_agent_systems; none only when "keys" is not an array.
  [[nodiscard]] static std::optional<AgentSystemsRead> read(JSONValueRef json);

  // The three levels' words: from "levelWords", else from the first agent at the level,
  // else the level's own.
  [[nodiscard]] static std::vector<SystemLevelInfo> levelsOf(JSONValueRef json,
                                                             const std::vector<SystemKey>& keys);

  // The info of `level`, else one in the level's own words.
  [[nodiscard]] SystemLevelInfo of(AgentSystemLevel level) const;

  bool operator==(const AgentSystemsRead&) const = default;
};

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

#endif  // VELTO_CLIENT_AGENTS_AGENT_SYSTEMS_H_
