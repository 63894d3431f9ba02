// AgentDetail: one agent as the agent show tool gives it: the agent object and its companion
// values kept as received, and the readings a caller needs derived on demand (its id, slug
// and status, profile words, lead harness, schedule, progress, budgets and limits, standing
// rules and notes, recent runs).
//
// Not the fleet list's view of an agent (AgentSummary). Readings of reading, reach and
// usefulness belong to the agents page area.
#ifndef VELTO_CLIENT_AGENTS_AGENT_DETAIL_H_
#define VELTO_CLIENT_AGENTS_AGENT_DETAIL_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/agent_cap_card.h"
#include "client/agents/agent_detail_parts.h"
#include "client/agents/agent_latest_result.h"
#include "client/agents/agent_memory.h"
#include "client/agents/agent_rule.h"
#include "client/agents/agent_run.h"
#include "client/agents/agent_scoreboard.h"
#include "client/agents/agent_usefulness.h"
#include "client/agents/agent_reach.h"
#include "client/agents/agent_reading.h"
#include "client/agents/agent_where.h"
#include "client/agents/managed_state.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One agent's detail. A value; equality over the stored members; safe to share between
// threads. Every reading is computed on each use, never throws, and gives none (or its
// stated default) for a missing or mistyped member. The agent object is `agent` when it is a
// JSON object; otherwise every member read from it is absent.
struct AgentDetail {
  JSONValue agent;
  std::optional<std::vector<JSONValue>> rules;
  std::optional<std::vector<JSONValue>> runs;
  std::optional<JSONValue> waiting;
  std::optional<JSONValue> grant;
  std::optional<JSONValue> placement;     // "where"
  std::optional<JSONValue> managedValue;  // "managed"
  std::optional<JSONValue> capsValue;     // "caps"
  std::optional<JSONValue> readingValue;  // "reading"
  std::optional<JSONValue> adoptValue;    // "adopt"
  std::optional<JSONValue> reachValue;    // "reach"

  // The harnesses agents run on, in this order; AgentsAPI::wake takes only these.
  static constexpr std::array<std::string_view, 2> runHarnessIDs{"claude", "codex"};
  // The notice of a bounded task authority.
  static constexpr std::string_view boundedTaskNotice =
      "This agent's future runs stay within its original task approval. New wakes and "
      "settings keep that limit. If the approval expires or is revoked, runs wait. You can "
      "ask Velto to remove the limit for future runs; existing runs keep it.";
  // The most elements of "rules" and "runs" read.
  static constexpr std::size_t maxListed = 1000;

  // The lead of the agent's profile in its three parts; each may be empty.
  struct LeadParts {
    std::string harness;
    std::string model;
    std::string effort;
    friend bool operator==(const LeadParts&, const LeadParts&) = default;
  };

  // "id" when a string, else "agentId" when a string.
  [[nodiscard]] std::optional<std::string> id() const;
  // "slug" and "status" when strings.
  [[nodiscard]] std::optional<std::string> slug() const;
  [[nodiscard]] std::optional<std::string> status() const;
  // "statusWhy", "waitReason" and "purpose", trimmed.
  [[nodiscard]] std::optional<std::string> statusWhy() const;
  [[nodiscard]] std::optional<std::string> waitReason() const;
  [[nodiscard]] std::optional<std::string> purpose() const;
  // "revision" when a whole number below 9e15 in magnitude (a string does not count).
  [[nodiscard]] std::optional<std::int64_t> revision() const;
  // The adopt value's "revision" as a whole number, when at least 1.
  [[nodiscard]] std::optional<std::int64_t> adoptRevision() const;
  // boundedTaskNotice when "taskAuthority" (or, only when that key is missing,
  // "task_authority") is an object whose "bounded" is true.
  [[nodiscard]] std::optional<std::string> taskAuthorityNotice() const;
  // "profile"."words" and "profile"."said" trimmed, when strings; none when blank or when
  // the text begins with "{" or "[" (postcondition "words, never JSON").
  [[nodiscard]] std::optional<std::string> profileWords() const;
  [[nodiscard]] std::optional<std::string> profileSaid() const;
  // The lead text of "profile"."spec" ("lead", else "run"."implementer", else empty), after
  // its first "=" when it has one, split at ":": the harness is the first part up to its
  // first "@" or "=", then the model and the effort.
  //   "lead=codex@studio:modelA:high" -> (codex, modelA, high)
  [[nodiscard]] LeadParts leadParts() const;
  // Whether "profile"."spec"."form" is the string "door_digest".
  [[nodiscard]] bool isUpdatesOnlyForm() const;
  // The runHarnessIDs that "profile"."spec"."lead", its "failover" texts and its
  // "run"."implementer" name after their "=" (up to "@" or ":"), each once, in that order. A
  // text without "=" names none.
  [[nodiscard]] std::vector<std::string> runHarnesses() const;
  // "cadence"."words" trimmed when it is a string (and nothing else), otherwise
  // "scheduleWords" trimmed.
  [[nodiscard]] std::optional<std::string> schedule() const;
  // AgentCadence::read of "cadence".
  [[nodiscard]] std::optional<AgentCadence> cadence() const;
  // The "at" of the first element of a non-empty "nextWakes" array, through AgentTime::date.
  [[nodiscard]] std::optional<Date> nextWake() const;
  // AgentProgress::read of "progress".
  [[nodiscard]] std::optional<AgentProgress> progress() const;
  // AgentLatestResult::read of "latestResult" when present, else of "latest_result".
  [[nodiscard]] std::optional<AgentLatestResult> latestResult() const;
  // AgentScoreboard::read of "scoreboard".
  [[nodiscard]] std::optional<AgentScoreboard> scoreboard() const;
  // AgentRun::read of "liveCycle".
  [[nodiscard]] std::optional<AgentRun> liveRun() const;
  // AgentWhere::read of `placement`.
  [[nodiscard]] std::optional<AgentWhere> runsWhere() const;

  // What the agent can reach: AgentReach::read of the kept "reach", read again on every call.
  [[nodiscard]] std::optional<AgentReach> reach() const;

  // What the agent may read of the person's memory: AgentReading::read of the kept
  // "reading", read again on every call.
  [[nodiscard]] std::optional<AgentReading> reading() const;
  // AgentBudgetUse::read of "budgets"."today"."cycles" and ."eventCycles".
  [[nodiscard]] std::optional<AgentBudgetUse> runsToday() const;
  [[nodiscard]] std::optional<AgentBudgetUse> eventRunsToday() const;
  // The whole numbers of at least 0 in "budgets"."configured", under snakeCaseKey of their
  // keys. When two keys give one snake_case key, the first in key order is kept.
  [[nodiscard]] std::map<std::string, std::int64_t> limits() const;
  // "wakeByPeers" when a boolean, else true; "twoWay" when a boolean, else false.
  [[nodiscard]] bool wakeByPeers() const;
  [[nodiscard]] bool twoWay() const;
  // AgentSkill::read of "skill".
  [[nodiscard]] std::optional<AgentSkill> skill() const;
  // Every rule of a "standingWords"."owner" array (by the person unless it says otherwise);
  // without that array, the rules of `rules` the person wrote.
  [[nodiscard]] std::vector<AgentRule> ownerRules() const;
  // Every rule of a "standingWords"."agents" array (not by the person unless it says so);
  // without that array, the rules of `rules` the person did not write.
  [[nodiscard]] std::vector<AgentRule> agentNotes() const;
  // The texts of ownerRules(), in order.
  [[nodiscard]] std::vector<std::string> standingWords() const;
  // The runs of `runs` when it holds any, else of the agent's "recentCycles" array; each
  // run id once (the first kept), order kept.
  // The lists of the agent object ("standingWords", "recentCycles", "nextWakes",
  // "failover", "state"."heads") and the members of "budgets"."configured" have no bound of
  // their own: their first reading::kListBound elements are read.
  [[nodiscard]] std::vector<AgentRun> recentRuns() const;
  // The agent's weekly usefulness (AgentUsefulnessWeek::weeksOf the agent object).
  [[nodiscard]] std::optional<std::vector<AgentUsefulnessWeek>> usefulness() const {
    return AgentUsefulnessWeek::weeksOf(agent);
  }

  // ---- The managed setup (agent_detail_managed.cpp)

  // ManagedState::read of `managedValue`, or, when that is absent, of the agent's "managed".
  [[nodiscard]] std::optional<ManagedState> managed() const;
  // AgentCapCard::list of `capsValue`, or, when that is absent, of the agent's "caps".
  [[nodiscard]] std::vector<AgentCapCard> capCards() const;
  // The agent's "state"."heads" in order: objects with a name not blank (trimmed),
  // "version" and "sizeBytes" (else "size_bytes") as whole numbers, "updatedAt" (else
  // "updated_at") as a time; each name once (the first kept), then an emptied
  // "knowledge.md" dropped.
  [[nodiscard]] std::vector<AgentMemoryHead> memoryHeads() const;
  // The agent's "job" as sent, when it is not blank.
  [[nodiscard]] std::optional<std::string> job() const;
  // The agent's "displayName" when a string, else its "name", trimmed; none when blank or
  // when it begins with "@" (a handle).
  [[nodiscard]] std::optional<std::string> displayName() const;

  friend bool operator==(const AgentDetail&, const AgentDetail&) = default;
};

// Decodes "agent" (required, any value, null too), "rules" and "runs" (optional arrays of
// any values, their first maxListed elements) and the other keys as sent; "where" goes to
// `placement`. A missing "agent", or "rules" or "runs" of another kind, fails. Never
// encoded.
template <>
struct StoredCoding<AgentDetail> {
  static AgentDetail decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_DETAIL_H_
