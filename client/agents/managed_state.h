// The state of a managed (standing) agent as the server reports it: the next step offered
// for a wait (ManagedNext), what the agent waits on (ManagedWait), its pending protocol
// requests, what it took on lately, the computer access it holds (AgentComputerAccess), the
// machine it runs on (ManagedMachine), the whole state (ManagedState), and the decoded
// answer of the setup tool (ManagedSetup, ManagedAnswer).
//
// Not the change the setup tool takes (managed_setup_change.h) nor the operations
// (AgentsAPI::setup). Every reading here is lenient and never fails; only ManagedAnswer's
// decoding can.
#ifndef VELTO_CLIENT_AGENTS_MANAGED_STATE_H_
#define VELTO_CLIENT_AGENTS_MANAGED_STATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/velto_server.h"

namespace velto {

// The next step offered for a wait or for the setup. A value; equality member by member.
struct ManagedNext {
  std::optional<std::string> words;  // what to tell the person
  std::optional<std::string> link;   // a path on the server's site or an https link
  std::optional<std::string> step;   // the name of the setup step to open

  // A next step, stored unchanged. Reports "a next step says something" unless there are
  // words, a link that isLink takes, or a step.
  [[nodiscard]] static ManagedNext make(std::optional<std::string> words, std::optional<std::string> link,
                                        std::optional<std::string> step);

  // Whether `text` is a link a next step may hold: a path on the server's own site
  // (isSitePath), or an https link (webLink).
  [[nodiscard]] static bool isLink(std::string_view text);

  // The URL to open: a site path on `server`'s origin, an https link unchanged; none without
  // a link and for a link that is neither (also one a caller built).
  [[nodiscard]] std::optional<std::string> url(const VeltoServer& server) const;

  // A string (trimmed: a link when isLink takes it, else words) or an object ("words", else
  // "text"; "url", else "openUrl", kept when a link; "step"; each trimmed). None when
  // nothing is read.
  [[nodiscard]] static std::optional<ManagedNext> read(JSONValueRef value);

  friend bool operator==(const ManagedNext&, const ManagedNext&) = default;
};

// One thing a managed agent waits on. A value; equality member by member.
struct ManagedWait {
  std::string reason;  // never empty
  std::optional<std::string> words;
  std::optional<ManagedNext> next;

  // The reason, the words (or ""), and next's words, else its link, else "", joined by "|".
  [[nodiscard]] std::string id() const;

  // An object ("reason", else "code"; "words"; "next") or a string (the reason); trimmed.
  // None when the reason is blank or missing.
  [[nodiscard]] static std::optional<ManagedWait> read(JSONValueRef value);
  // The waits of an array, in order, each id once (the first kept); empty for anything else.
  // A wait list has no bound of its own: its first reading::kListBound elements are read.
  [[nodiscard]] static std::vector<ManagedWait> list(JSONValueRef value);

  friend bool operator==(const ManagedWait&, const ManagedWait&) = default;
};

// A pending protocol request. A value; equality member by member.
struct ManagedProtocolRequest {
  std::string id;  // a UUID, lower-cased
  std::string operation;

  friend bool operator==(const ManagedProtocolRequest&, const ManagedProtocolRequest&) = default;
};

// What a managed agent took on lately. A value; equality member by member.
struct ManagedTakenOn {
  struct Item {
    std::string change;  // 1 to 200 characters, no space; the item's id
    std::string title;   // 1 to 300 characters
    Date at;

    [[nodiscard]] const std::string& id() const& { return change; }
    const std::string& id() const&& = delete;  // would dangle
    friend bool operator==(const Item&, const Item&) = default;
  };

  std::int64_t days = 1;   // 1 to 31
  std::int64_t count = 0;  // never below items.size()
  std::vector<Item> items;  // at most maxItems, distinct changes

  static constexpr std::int64_t maxItems = 20;

  // An object with "days" (1 to 31), "count" (0 or more) and "items" (the first 20 read,
  // each change once); the count is raised to the number of items. None when a rule fails.
  [[nodiscard]] static std::optional<ManagedTakenOn> read(JSONValueRef value);

  friend bool operator==(const ManagedTakenOn&, const ManagedTakenOn&) = default;
};

// The computer access an agent holds. A value; equality member by member. A restricted
// access has every optional member absent; a full one has deviceID, harness and lasts.
struct AgentComputerAccess {
  bool full = false;
  std::optional<std::string> deviceID;  // lower case, 1 to 64 characters
  std::optional<std::string> computer;
  std::optional<std::string> harness;  // "claude" or "codex"
  std::optional<std::string> lasts;    // "until_off" or "week"
  std::optional<std::string> endsAt;   // as the server wrote it

  // "kind" "restricted", or "kind" "full" with a device ("deviceId", else "device_id") of 1
  // to 64 characters and "harness" "claude" or "codex"; "lasts" is "week" only when so
  // written, else "until_off". None otherwise.
  [[nodiscard]] static std::optional<AgentComputerAccess> read(JSONValueRef value);

  friend bool operator==(const AgentComputerAccess&, const AgentComputerAccess&) = default;
};

// The machine a managed agent runs on: one computer, or any. A value; two values are equal
// when both are anywhere or both are on one device with equal `required`.
struct ManagedMachine {
  enum class Kind { on, anywhere };
  Kind kind = Kind::anywhere;
  std::string deviceID;   // on only
  bool required = false;  // on only: it may run nowhere else

  [[nodiscard]] static ManagedMachine on(std::string deviceID, bool required) {
    return ManagedMachine{Kind::on, std::move(deviceID), required};
  }
  [[nodiscard]] static ManagedMachine anywhere() { return ManagedMachine{}; }

  friend bool operator==(const ManagedMachine&, const ManagedMachine&) = default;
};

// A managed agent's state. A value; equality member by member. Its lists (waits, saved
// requests, protocol requests, events, restricted harnesses) have no bound of their own: each
// is read from its first reading::kListBound elements.
struct ManagedState {
  std::string state;  // the lifecycle word, never empty
  std::optional<std::int64_t> authorityRevision;
  std::optional<std::string> orgID;
  bool ready = false;  // only ever true when state is "active"
  std::vector<ManagedWait> waiting;
  std::vector<ManagedWait> savedRequests;
  bool hasProtocolPermissions = false;
  std::vector<ManagedProtocolRequest> protocolRequests;
  std::optional<std::int64_t> setupRevision;
  std::optional<std::string> setupStep;
  std::vector<std::string> events;
  std::optional<AgentComputerAccess> access;
  std::vector<std::string> restrictedHarnesses;  // at most maxRestrictedHarnesses
  std::optional<ManagedMachine> machine;         // never anywhere when read
  std::string capCeiling = "ask";
  std::optional<ManagedTakenOn> takenOn;

  static constexpr std::int64_t maxRestrictedHarnesses = 8;

  [[nodiscard]] bool isConfiguring() const { return state == "configuring"; }
  [[nodiscard]] bool isDisabled() const { return state == "disabled"; }

  // The state of an object whose "state" is a string not blank (trimmed); none otherwise.
  // Where a member has two names, the first present is read, whatever its kind.
  [[nodiscard]] static std::optional<ManagedState> read(JSONValueRef value);

  friend bool operator==(const ManagedState&, const ManagedState&) = default;
};

// Where a managed agent's setup stands. A value; equality member by member.
struct ManagedSetup {
  std::optional<std::int64_t> revision;
  std::optional<std::string> step;
  std::vector<ManagedWait> waiting;
  std::optional<ManagedNext> next;

  // "revision" (a whole number), "step" (trimmed), "waiting" and "next"; an empty setup for
  // anything but an object.
  [[nodiscard]] static ManagedSetup read(JSONValueRef value);

  friend bool operator==(const ManagedSetup&, const ManagedSetup&) = default;
};

// The answer of the setup tool. A value; equality member by member.
struct ManagedAnswer {
  JSONValue agent;  // always an object
  std::optional<ManagedState> managed;
  ManagedSetup setup;
  bool replayed = false;

  // The agent's "agentId", else its "id", when a string.
  [[nodiscard]] std::optional<std::string> id() const;
  // The agent's "slug" without one leading "@" (it may be empty).
  [[nodiscard]] std::optional<std::string> slug() const;
  // "@" and the slug, when the slug is not empty.
  [[nodiscard]] std::optional<std::string> handle() const;
  // The setup's revision, else the agent's "revision" as a whole number.
  [[nodiscard]] std::optional<std::int64_t> revision() const;
  // The setup's waits, then the managed state's, each id once (the first kept).
  [[nodiscard]] std::vector<ManagedWait> waiting() const;

  friend bool operator==(const ManagedAnswer&, const ManagedAnswer&) = default;
};

// Decodes "agent" (required, an object: else "an agent object"), "managed" (when present and
// not null, else the agent's "managed"), "setup" and "replayed" (a boolean when present and
// not null; false otherwise). Never encoded.
template <>
struct StoredCoding<ManagedAnswer> {
  static ManagedAnswer decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_MANAGED_STATE_H_
