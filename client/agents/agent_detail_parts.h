// The small records an agent's detail derives: when it wakes by itself (AgentCadence), the
// skill bundle it runs (AgentSkill), today's use of a budget (AgentBudgetUse), what it is
// doing now (AgentProgress), and the snake_case keys of its configured limits.
//
// Not the detail itself (AgentDetail) nor its standing words (AgentRule).
#ifndef VELTO_CLIENT_AGENTS_AGENT_DETAIL_PARTS_H_
#define VELTO_CLIENT_AGENTS_AGENT_DETAIL_PARTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// `key` with every upper-case letter replaced by "_" and its lower-case form; everything
// else kept ("runsPerHour" -> "runs_per_hour"; a leading capital gives a leading "_").
// Postcondition "a snake_case key": no upper-case letter is left (reported only).
[[nodiscard]] std::string snakeCaseKey(std::string_view key);

// When an agent wakes by itself. A value; equality member by member. `rrule` or `words` is
// present.
struct AgentCadence {
  std::optional<std::string> rrule;  // trimmed
  std::optional<std::string> tzMode;
  std::optional<std::string> zone;
  std::optional<std::string> words;  // trimmed

  // The cadence of a JSON object: "rrule" and "words" trimmed (none when blank), "tzMode"
  // and "zone" as sent; none for anything else and when neither "rrule" nor "words" is
  // left.
  [[nodiscard]] static std::optional<AgentCadence> read(JSONValueRef value);

  friend bool operator==(const AgentCadence&, const AgentCadence&) = default;
};

// The skill bundle an agent runs. A value; equality member by member.
struct AgentSkill {
  std::optional<std::int64_t> version;
  std::optional<std::string> name;
  std::optional<std::string> about;
  std::optional<std::string> repository;

  // The skill of any JSON object (an empty one gives a skill with nothing in it); none for
  // anything else. "version" as a whole number; "skillName", "description" and
  // "git"."repo" trimmed, none when blank or not a string.
  [[nodiscard]] static std::optional<AgentSkill> read(JSONValueRef value);

  friend bool operator==(const AgentSkill&, const AgentSkill&) = default;
};

// Today's use of one budget. A value; equality member by member.
struct AgentBudgetUse {
  std::int64_t used = 0;  // at least 0
  std::int64_t cap = 1;   // at least 1

  // The use of a JSON object whose "used" is a whole number and "cap" a whole number of at
  // least 1; none otherwise. A negative "used" counts as 0.
  [[nodiscard]] static std::optional<AgentBudgetUse> read(JSONValueRef value);

  // used / cap, at most 1.0; 0 when cap is below 1.
  [[nodiscard]] double fraction() const;

  friend bool operator==(const AgentBudgetUse&, const AgentBudgetUse&) = default;
};

// What an agent is doing now. A value; equality member by member.
struct AgentProgress {
  std::string state;    // not empty, as sent
  std::string summary;  // trimmed, not empty
  bool needsPerson = false;
  std::optional<Date> nextAt;

  // The progress of a JSON object whose "state" is a non-empty string and whose "summary" is
  // a string that is not blank; none otherwise. `needsPerson` is the "needsOwner" flag
  // (false unless a boolean); `nextAt` is "nextAt" through AgentTime::date.
  [[nodiscard]] static std::optional<AgentProgress> read(JSONValueRef value);

  friend bool operator==(const AgentProgress&, const AgentProgress&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_DETAIL_PARTS_H_
