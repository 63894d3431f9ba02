// AgentLatestResult: the latest result of an agent's runs as its detail gives it ("latestResult"):
// which run, when, what it reported, and how much waits on the person or was filed, with the
// texts shown for it.
//
// Not the run itself (AgentRun) nor the agent's scoreboard (AgentScoreboard).
#ifndef VELTO_CLIENT_AGENTS_AGENT_LATEST_RESULT_H_
#define VELTO_CLIENT_AGENTS_AGENT_LATEST_RESULT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// An agent's latest result. A value; equality member by member; safe to share between
// threads. `summary` or `report` is present.
struct AgentLatestResult {
  // The run's sequence number as sent (any sign).
  std::optional<std::int64_t> seq;
  std::optional<Date> at;
  // The run's id, a lower-cased UUID.
  std::optional<std::string> cycleID;
  // Trimmed and cut to 600 characters; never empty.
  std::optional<std::string> summary;
  // As sent; never blank.
  std::optional<std::string> report;
  // How many things wait on the person; never negative.
  std::optional<std::int64_t> needsYou;
  // How much mail was filed without showing the person; never negative.
  std::optional<std::int64_t> filedCount;

  // The result of a JSON object with a "summary" (trimmed, cut to 600 characters) or a
  // "report" (kept as sent) that is not blank; none otherwise. camelCase keys are read
  // first: "cycleId" then "cycle_id" (a UUID), "needsYou" then "needs_you", "filedCount"
  // then "filed_count" (whole numbers, negative ones dropped); the first present key decides.
  [[nodiscard]] static std::optional<AgentLatestResult> read(JSONValueRef value);

  // "Run #12", or "Its last run" without a sequence number.
  [[nodiscard]] std::string runWords() const;
  // The summary, else the report, else "".
  [[nodiscard]] std::string body() const;
  // "Nothing needs you" / "1 needs you" / "<n> need you", and "<n> filed without showing
  // you" for a count above 0, joined with " · "; none when neither part is there.
  [[nodiscard]] std::optional<std::string> counts() const;

  friend bool operator==(const AgentLatestResult&, const AgentLatestResult&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_LATEST_RESULT_H_
