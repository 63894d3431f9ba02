// AgentScoreboard: the one line about an agent's work over a window of days ("Last 7 days:
// 12 shown · 4 acted on · ..."), read from the agent detail's "scoreboard", with the
// breakdown of why things were not useful.
//
// Not the agent's latest result (AgentLatestResult).
#ifndef VELTO_CLIENT_AGENTS_AGENT_SCOREBOARD_H_
#define VELTO_CLIENT_AGENTS_AGENT_SCOREBOARD_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// An agent's scoreboard line. A value; equality member by member; safe to share between
// threads.
struct AgentScoreboard {
  // Always begins "Last ".
  std::string line;

  // The line of a JSON object with at least one count among "shown", "actedOn"/"acted_on",
  // "notUseful"/"not_useful", "misses" and "filed" (a whole number of at least 0; strings
  // do not count; of two spellings the first present decides); none otherwise. The window
  // is "windowDays"/"window_days" when 1 to 365, else 30.
  [[nodiscard]] static std::optional<AgentScoreboard> read(JSONValueRef value);

  // The reasons behind "not useful", from an object (keys rewritten to snake_case) or a list
  // of {"reason", "count"}: of the first 40 entries, those whose key is lower-case letters
  // and "_" and whose count is a whole number of at least 1, summed per key; the four known
  // reasons first, then the rest in code point order; at most 20, as "2 don't know them, 1
  // not urgent". "" when none counts.
  [[nodiscard]] static std::string notUsefulBreakdown(JSONValueRef value);

  friend bool operator==(const AgentScoreboard&, const AgentScoreboard&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_SCOREBOARD_H_
