// Outside agent systems: other makers' agent programs the person already runs (Hermes,
// OpenClaw), each running instance known by a key (SystemKey) whose agents (SystemAgent)
// may join the person's fleet at a level of reach (AgentSystemLevel). Also the systems found
// that still need setting up (SystemSetup), the outcome of a look on one computer
// (SystemLook), a gateway's approval (SystemApproval), what the person chose for an agent
// (SystemAgentChoice), the one-time sign-in of an agent (SystemConnectCode), and the whole
// read (AgentSystemsRead). AgentSystemWords (agent_system_words.h) holds the texts and the
// path helpers.
//
// Every record is a plain value made from one answer; readers never throw: what they cannot
// use they drop or replace with the fallback stated beside the field.
#ifndef VELTO_CLIENT_AGENTS_AGENT_SYSTEMS_H_
#define VELTO_CLIENT_AGENTS_AGENT_SYSTEMS_H_

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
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

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_SYSTEMS_H_
