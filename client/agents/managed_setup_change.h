// A change to the setup of a managed agent (ManagedSetupChange) and its parts: a three-way
// change of one setting (ManagedField), the engine's advanced settings (ManagedAdvanced),
// one cap's assignment (ManagedCapChoice) and the computer access chosen
// (ComputerAccessChange), each with its exact JSON form.
//
// Not the operation that sends it (AgentsAPI::setup). Making a value never fails: a broken
// rule is reported and the value kept; encoding one refuses it (UnexpectedFailure).
#ifndef VELTO_CLIENT_AGENTS_MANAGED_SETUP_CHANGE_H_
#define VELTO_CLIENT_AGENTS_MANAGED_SETUP_CHANGE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/agents/agent_edit.h"
#include "client/agents/managed_state.h"
#include "client/core/json_value.h"

namespace velto {

// A change to one optional setting: set it, keep it, or clear it (written as null). A value;
// two fields are equal when their kinds are, and set ones hold equal values.
template <typename T>
struct ManagedField {
  enum class Kind { keep, set, clear };
  Kind kind = Kind::keep;
  std::optional<T> value;  // held by set only

  [[nodiscard]] static ManagedField set(T value) { return ManagedField{Kind::set, std::move(value)}; }
  [[nodiscard]] static ManagedField keep() { return ManagedField{}; }
  [[nodiscard]] static ManagedField clear() { return ManagedField{Kind::clear, std::nullopt}; }

  friend bool operator==(const ManagedField&, const ManagedField&) = default;
};

// Advanced settings of a managed agent's engine. A value whose fields may be changed after
// it is made; equality member by member.
struct ManagedAdvanced {
  std::optional<std::string> model = std::nullopt;    // 1 to 120 characters, not blank
  std::optional<std::string> effort = std::nullopt;   // one of efforts
  std::optional<std::string> harness = std::nullopt;  // one of harnesses
  std::optional<ManagedMachine> machine = std::nullopt;
  std::optional<std::int64_t> runsPerDay = std::nullopt;  // 0 or more
  // The change names the engine: model and harness are always written, null when absent.
  bool namesEngine = false;

  static constexpr std::array<std::string_view, 5> efforts{"low", "medium", "high", "xhigh", "max"};
  static constexpr std::array<std::string_view, 3> harnesses{"claude", "codex", "hosted"};

  // The settings `advanced`, built with designated initialisers
  // (`ManagedAdvanced::make({.model = "m1", .namesEngine = true})`), stored unchanged.
  // Reports, in this order, "a model's name", "an effort Velto names", "a harness agents
  // run on", "a machine by its device id" (1 to 200 characters) and "a limit that is not
  // negative" when broken.
  [[nodiscard]] static ManagedAdvanced make(ManagedAdvanced advanced);

  [[nodiscard]] bool isEmpty() const {
    return !namesEngine && !model && !effort && !harness && !machine && !runsPerDay;
  }

  // "model" and "harness" (always when namesEngine, null when absent), "effort", "machine"
  // (null for anywhere, else {"deviceId", "required"}), "budget" {"cycles_per_day"}; each
  // other member only when present.
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const ManagedAdvanced&, const ManagedAdvanced&) = default;
};

// The assignment of one cap. A value; equality member by member.
struct ManagedCapChoice {
  std::string capID;  // 1 to 80 characters
  bool enabled = true;

  // Reports "a cap by its id" when the id is not 1 to 80 characters; made all the same.
  [[nodiscard]] static ManagedCapChoice make(std::string capID, bool enabled);

  // The cap id alone when enabled, else {"capId", "enabled": false}.
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const ManagedCapChoice&, const ManagedCapChoice&) = default;
};

// The computer access the person chooses for an agent. A value; equality member by member.
struct ComputerAccessChange {
  bool full = false;
  // Full access only: the computer by its device id, the harness, how long it lasts, and
  // the warning the person read.
  std::string computer;
  std::string harness;
  std::string lasts;
  std::string words;

  [[nodiscard]] static ComputerAccessChange restricted() { return ComputerAccessChange{}; }
  [[nodiscard]] static ComputerAccessChange fullAccess(std::string computer, std::string harness, std::string lasts,
                                                       std::string words) {
    return ComputerAccessChange{true, std::move(computer), std::move(harness), std::move(lasts), std::move(words)};
  }

  // {"access": "restricted"}, or {"access": "full", "computer", "harness", "lasts",
  // "words"}. A full change must hold "a computer, a harness and how long" (a computer,
  // "claude" or "codex", "until_off" or "week") and "the warning the person read" (1 to 4000
  // characters): else reported, and throws UnexpectedFailure.
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const ComputerAccessChange&, const ComputerAccessChange&) = default;
};

// A change to a managed agent's setup: the agent, the revision it was made against, and only
// the settings it changes. A value whose settings may be changed after it is made; equality
// member by member.
struct ManagedSetupChange {
  std::string agent;  // its id or "@" and its slug
  std::int64_t expectedRevision = 1;
  std::optional<bool> adopt;
  std::optional<std::string> name;
  std::optional<std::string> org;  // an AgentOwner's id
  std::optional<std::vector<ManagedCapChoice>> caps;
  ManagedField<AgentSchedule> cadence;
  std::optional<std::vector<std::string>> events;  // each "email"
  std::optional<ManagedAdvanced> advanced;
  std::optional<std::string> personalMail;  // a Google account by its key's id
  std::optional<std::string> sendReplies;   // a Google account to send from
  std::optional<ComputerAccessChange> computerAccess;
  std::optional<std::string> capCeiling;
  std::optional<bool> finish;

  // A change that changes nothing yet. Reports "an agent is named by its id or @slug" and
  // "a setup revision is counted from 1" when broken; made all the same.
  [[nodiscard]] static ManagedSetupChange make(std::string agent, std::int64_t expectedRevision);

  // No setting is present and the cadence is kept. A present advanced, even empty, counts.
  [[nodiscard]] bool isEmpty() const;

  // The tool input: "agent", "expectedRevision", each present setting ("cadence" null when
  // cleared, "advanced" only when not empty). Throws UnexpectedFailure, after reporting, for
  // "a setup change changes something", "each assigned cap once", "email is the event a
  // trigger names", "a Google account by its key's id" and "a Google account to send from,
  // by its key's id" (1 to 64 characters), and for the computer access change's rules.
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const ManagedSetupChange&, const ManagedSetupChange&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_MANAGED_SETUP_CHANGE_H_
