// One week of an agent's usefulness, as the agent's detail holds it ("usefulness"."weeks").
// Read by AgentDetail::usefulness.
#ifndef VELTO_CLIENT_AGENTS_AGENT_USEFULNESS_H_
#define VELTO_CLIENT_AGENTS_AGENT_USEFULNESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One week of an agent's usefulness; every count is at least 0.
struct AgentUsefulnessWeek {
  // The most weeks looked at.
  static constexpr std::size_t maxWeeks = 52;

  std::string weekStart;  // "dddd-dd-dd", unchanged
  std::int64_t filed = 0;
  std::int64_t handled = 0;
  std::int64_t asked = 0;
  std::int64_t actedOn = 0;  // never more than asked
  std::int64_t corrections = 0;

  [[nodiscard]] const std::string& id() const& { return weekStart; }
  const std::string& id() const&& = delete;  // would dangle
  // What the agent did: filed and handled.
  [[nodiscard]] std::int64_t did() const { return filed + handled; }

  // The weeks of an agent object: none without a "usefulness"."weeks" array; else the
  // readable weeks among the first 52, each week once (the first kept), newest first.
  [[nodiscard]] static std::optional<std::vector<AgentUsefulnessWeek>> weeksOf(JSONValueRef agent);

  bool operator==(const AgentUsefulnessWeek&) const = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_USEFULNESS_H_
