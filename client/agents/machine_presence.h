// MachinePresence: whether a computer of the fleet is there, as a computer and a fleet-list
// agent both report it.
//
// Not the computer itself (Machine) nor its status words on the agents page.
#ifndef VELTO_CLIENT_AGENTS_MACHINE_PRESENCE_H_
#define VELTO_CLIENT_AGENTS_MACHINE_PRESENCE_H_

#include <array>
#include <optional>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// A computer's presence. A value; equality member by member.
struct MachinePresence {
  enum class State { paused, online, signedIn, open, offline };

  State state = State::offline;
  std::optional<Date> lastClaimAt;
  std::optional<Date> lastSeenAt;
  std::optional<Date> pausedUntil;

  // The presence of a JSON object whose "state" is one of the raw values exactly; none
  // otherwise ("signedIn" is not "signed_in"). The three times are read by AgentTime::date
  // when they are strings; anything else leaves a time out.
  [[nodiscard]] static std::optional<MachinePresence> read(JSONValueRef value);

  friend bool operator==(const MachinePresence&, const MachinePresence&) = default;
};

template <>
struct RawValues<MachinePresence::State> {
  using T = MachinePresence::State;
  static constexpr std::array values{RawCase{T::paused, "paused"}, RawCase{T::online, "online"},
                                     RawCase{T::signedIn, "signed_in"}, RawCase{T::open, "open"},
                                     RawCase{T::offline, "offline"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_MACHINE_PRESENCE_H_
