// AgentAnswering: who answers for the person's assistant now (one of the person's computers,
// the cloud, or nobody yet, with the reason), read from the raw value a fleet-list agent
// carries.
//
// Not the assistant's settings (AssistantSettings).
#ifndef VELTO_CLIENT_AGENTS_AGENT_ANSWERING_H_
#define VELTO_CLIENT_AGENTS_AGENT_ANSWERING_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// Who answers for the assistant. A value; equality member by member.
struct AgentAnswering {
  enum class By { machine, cloud, waiting };

  By by = By::waiting;
  // Why nobody answers yet; present exactly when `by` is waiting. Trimmed.
  std::optional<std::string> waitingReason;
  // At least 0; at least 1 when `by` is machine.
  std::int64_t machinesOnline = 0;
  std::int64_t machines = 0;

  // The answering of a JSON object whose "by" is a raw value of By and whose
  // "machinesOnline" and "machines" are whole numbers of at least 0; "waitingReason" is read
  // trimmed (blank or not a string: no reason). None unless a reason comes exactly with
  // waiting, and machine has at least one machine online.
  [[nodiscard]] static std::optional<AgentAnswering> read(JSONValueRef value);

  friend bool operator==(const AgentAnswering&, const AgentAnswering&) = default;
};

template <>
struct RawValues<AgentAnswering::By> {
  using T = AgentAnswering::By;
  static constexpr std::array values{RawCase{T::machine, "machine"}, RawCase{T::cloud, "cloud"},
                                     RawCase{T::waiting, "waiting"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_ANSWERING_H_
