// ComputerView: one of the person's computers as its page shows it (name and title,
// platform, status and the reason behind it, what works on it now, engines and tools,
// folders, connections, the coding-assistant report, what it shares and lends, and the
// agents that work there), with WorkingItem and ComputerReason and the lenient reader that
// serves both the computer's page and each computer of the agents page.
//
// Not the operation that fetches a computer's page, and no interpretation of the server's
// flags and lines beyond the derived values below. Readers never throw.
#ifndef VELTO_CLIENT_AGENTS_COMPUTER_VIEW_H_
#define VELTO_CLIENT_AGENTS_COMPUTER_VIEW_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/agent_here.h"
#include "client/agents/agents_row.h"
#include "client/agents/computer_shared.h"
#include "client/agents/machine_assistant.h"
#include "client/agents/status_words.h"
#include "client/core/json_value.h"

namespace velto {

// One thing working on a computer now, a run or a session; identified by id(). A value;
// equality field by field.
struct WorkingItem {
  // Whether "kind" is exactly "run".
  bool isRun = false;
  // Trimmed, 1 to 300 characters.
  std::string title;
  // Trimmed, 1 to 1000 characters.
  std::optional<std::string> detail;
  // Trimmed, 1 to 64 characters.
  std::optional<std::string> runID;
  // A site path of at most 300 characters; "/agents/sessions" when the server sent none
  // that is one.
  std::string path;
  // A session's context: a lower-cased UUID; always none for a run.
  std::optional<std::string> contextID;
  // Trimmed, 1 to 80 characters.
  std::optional<std::string> name;
  // Trimmed, 1 to 80 characters.
  std::optional<std::string> harness;
  // "Working" (tone ok) when the server sent no status; none when it sent one that is not an
  // object.
  std::optional<StatusWords> status;
  // Trimmed, 1 to 300 characters.
  std::optional<std::string> doing;

  // The path of an item the server gave none.
  static constexpr std::string_view defaultPath = "/agents/sessions";
  // The status of an item the server gave none.
  static constexpr std::string_view workingWords = "Working";
  // The line of an item with nothing more to say.
  static constexpr std::string_view openNow = "Open now";

  // The item of a JSON object with a "title"; none otherwise.
  [[nodiscard]] static std::optional<WorkingItem> read(JSONValueRef json);

  // The run id, else the context id, else the path; then "|", the title, "|" and the
  // detail (empty when none).
  [[nodiscard]] std::string id() const;
  // What it is doing: `doing`, else the detail, else the harness when it differs from the
  // title, else "Open now". The name plays no part.
  [[nodiscard]] std::string line() const;

  friend bool operator==(const WorkingItem&, const WorkingItem&) = default;
};

// Why a computer has its status. A value; equality field by field.
struct ComputerReason {
  // 1 to 40 characters, no white space.
  std::string code;
  // Trimmed, 1 to 300 characters.
  std::string words;
  // Trimmed, 1 to 600 characters.
  std::optional<std::string> fix;
  StatusWords::Tone tone = StatusWords::Tone::quiet;
  bool restartOffered = false;
  bool restartPending = false;
  // Trimmed, 1 to 600 characters.
  std::optional<std::string> restartWords;

  // The reason of a JSON object with a "code" and "words"; none otherwise.
  [[nodiscard]] static std::optional<ComputerReason> read(JSONValueRef json);

  // Whether the page shows it: the code is not exactly "online".
  [[nodiscard]] bool shown() const { return code != "online"; }

  friend bool operator==(const ComputerReason&, const ComputerReason&) = default;
};

// One computer's page; identified by id(). A value; equality field by field; safe to share
// between threads.
struct ComputerView {
  // A UUID as sent (trimmed, case kept).
  std::string deviceID;
  // Trimmed, 1 to 200 characters, no white space.
  std::optional<std::string> agentID;
  // Trimmed, 1 to 200 characters; "A computer of yours" when the server sent none.
  std::string name;
  bool veltoApp = false;
  // Trimmed, 1 to 220 characters; the name when the server sent none.
  std::string title;
  std::optional<std::string> titleLine;
  bool renameVelto = false;
  std::optional<std::string> platform;
  std::optional<std::string> version;
  StatusWords status{std::string(StatusWords::unknownWords), StatusWords::Tone::quiet};
  std::optional<ComputerReason> reason;
  bool paused = false;
  bool agentPaused = false;
  LastUse lastUse;
  // Kept as text, not read as a time.
  std::optional<std::string> lastSeenAt;
  // At most 100.
  std::vector<WorkingItem> workingNow;
  // At most 20, each 1 to 120 characters.
  std::vector<std::string> engines;
  std::optional<std::string> engineLine;
  std::optional<std::string> workLine;
  std::optional<std::string> workSummary;
  bool takesVelto = false;
  // At most 20, each 1 to 600 characters.
  std::vector<std::string> canDo;
  std::optional<std::string> toolsLine;
  // At most 64, each 1 to 200 characters.
  std::vector<std::string> agentFolders;
  std::optional<AgentsRow> cli;
  // At most 100.
  std::vector<AgentsRow> also;
  std::optional<MachineAssistant> assistant;
  // The "machine" named in the sessions link ("sessionsPath"), decoded.
  std::optional<std::string> sessionsMachine;
  std::optional<ComputerShared> shared;
  std::optional<ComputerSandbox> sandbox;
  // None when the server sent no list; at most 100.
  std::optional<std::vector<AgentHere>> agentsHere;
  // None when the server sent no list; at most 200.
  std::optional<std::vector<StandingHere>> standingHere;

  // The name of a computer the server did not name.
  static constexpr std::string_view defaultName = "A computer of yours";

  // The page of a JSON object whose "deviceId" is, trimmed, a UUID of at most 64
  // characters; none otherwise. No other member can refuse the page: each takes its
  // default, and list elements that do not read are dropped.
  [[nodiscard]] static std::optional<ComputerView> read(JSONValueRef json);

  // The identity: the device id lower-cased.
  [[nodiscard]] std::string id() const;
  // The command-line connection first, when there is one, then the other connections.
  [[nodiscard]] std::vector<AgentsRow> alsoConnected() const;

  friend bool operator==(const ComputerView&, const ComputerView&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_COMPUTER_VIEW_H_
