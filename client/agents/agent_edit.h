// Edits to an agent's standing setup: the schedule it wakes on (AgentSchedule), an edit of
// its purpose, responsibilities, schedule, budget and settings (AgentEdit), and the server's
// answer to an edit (AgentEditAnswer).
//
// Not the operation (AgentsAPI::edit). The managed setup change carries an AgentSchedule
// too, in the same wire form.
#ifndef VELTO_CLIENT_AGENTS_AGENT_EDIT_H_
#define VELTO_CLIENT_AGENTS_AGENT_EDIT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// When an agent wakes. A value; equality member by member.
struct AgentSchedule {
  // The recurrence rule: begins "FREQ=DAILY" or "FREQ=WEEKLY".
  std::string rrule;
  // The schedule in words: 1 to 200 characters.
  std::string words;
  // "owner" (the person's own zone) or "fixed".
  std::string tzMode;
  // The zone's IANA id; held only when tzMode is "fixed".
  std::optional<std::string> zone;

  // A schedule. Reports "a daily or weekly rule", "a schedule in words", "the person's zone,
  // or a fixed one" and "a fixed schedule names a zone" (a mode other than "owner" needs a
  // zone the system's time-zone database knows) when broken; made all the same, with the
  // zone dropped unless tzMode is exactly "fixed".
  [[nodiscard]] static AgentSchedule make(std::string rrule, std::string words, std::string tzMode,
                                          std::optional<std::string> zone);

  // {"rrule", "words", "tz_mode", "zone" when held}.
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const AgentSchedule&, const AgentSchedule&) = default;
};

// A change to an agent's standing setup; a field left empty stays as it is. A value whose
// fields may be changed after it is made; equality member by member.
struct AgentEdit {
  std::optional<std::string> purpose = std::nullopt;
  // The agent's standing words.
  std::optional<std::string> responsibilities = std::nullopt;
  std::optional<AgentSchedule> schedule = std::nullopt;
  // The edit removes the schedule.
  bool clearsSchedule = false;
  // Budget limits by name.
  std::optional<std::map<std::string, std::int64_t>> budget = std::nullopt;
  std::optional<bool> wakeByPeers = std::nullopt;
  std::optional<bool> twoWay = std::nullopt;

  // The names of fields, in the order `fields` lists them.
  static constexpr std::array<std::string_view, 6> fieldNames{
      "purpose", "responsibilities", "schedule", "budget", "wakeByPeers", "twoWay"};

  // The edit `edit`, built with designated initialisers
  // (`AgentEdit::make({.purpose = "Plans trips", .twoWay = true})`), returned unchanged.
  // Reports "1 to 300 characters" (a purpose not blank, at most 300 characters as given),
  // "standing words of at most 40000 characters" and "limits are whole numbers, not
  // negative" (names not empty, values 0 or more) when broken; made all the same.
  [[nodiscard]] static AgentEdit make(AgentEdit edit);

  // Whether the edit changes nothing.
  [[nodiscard]] bool isEmpty() const;
  // What the edit changes, in fieldNames order; "schedule" for a schedule or its removal.
  [[nodiscard]] std::vector<std::string> fields() const;
  // Whether every budget name is not empty and every limit is 0 or more (no budget passes).
  [[nodiscard]] bool hasValidBudget() const;

  friend bool operator==(const AgentEdit&, const AgentEdit&) = default;
};

// The server's answer to an edit. A value; equality member by member.
struct AgentEditAnswer {
  // The agent's revision after the edit.
  std::optional<std::int64_t> revision;
  // Whether the answer is only a preview.
  bool dryRun = false;
  // What changed, named as AgentEdit::fields names them, each once.
  std::vector<std::string> changed;
  // The responsibility rules the edit added and revoked.
  std::vector<std::string> addedRules;
  std::vector<std::string> revokedRules;
  // The schedule in words after the edit.
  std::optional<std::string> schedule;

  // The most rules read from each list.
  static constexpr std::int64_t maxRules = 1000;

  [[nodiscard]] std::size_t rulesAdded() const { return addedRules.size(); }
  [[nodiscard]] std::size_t rulesRevoked() const { return revokedRules.size(); }

  // The name AgentEdit::fields uses for a change the server names `name`: "cadence..." is
  // "schedule", "profile..." "profile", "budgets" "budget", "wake_by_peers" "wakeByPeers",
  // "two_way" "twoWay"; any other name as it stands.
  [[nodiscard]] static std::string fieldName(std::string_view name);

  friend bool operator==(const AgentEditAnswer&, const AgentEditAnswer&) = default;
};

// Decodes an edit's answer: "revision" a whole number (or missing or null), "dryRun" a
// boolean (missing or null is false), either of another kind fails. "changes" (an object)
// gives `changed` from its first reading::kListBound member names, sorted and mapped by
// fieldName, repeats dropped;
// the rules come from "changes"."responsibilities", else the top-level "responsibilities":
// "add" (else "added") and "revoke" (else "revoked"), each an array of strings or objects
// with a string "text"; the schedule is "cadence"."words". Everything else is lenient.
template <>
struct StoredCoding<AgentEditAnswer> {
  static AgentEditAnswer decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_EDIT_H_
