// ChatSwitchPhase: one phase of a switch between conversations, as ChatTimings::switchPhase
// builds its beacon, built with designated initialisers:
// `ChatTimings::switchPhase({.journey = id, .ms = 12, .phase = "current", .source = "sqlite"})`.
//
// Not the beacon itself (a JSONValue) and not its vocabularies (chat_timings.h).
#ifndef VELTO_CLIENT_TELEMETRY_CHAT_SWITCH_PHASE_H_
#define VELTO_CLIENT_TELEMETRY_CHAT_SWITCH_PHASE_H_

#include <optional>
#include <string>

namespace velto {

// The facts of one switch phase. `space`, `journey`, `ms` and `phase` are required; the
// rest are left out of the beacon when none. A plain value.
struct ChatSwitchPhase {
  bool space;
  std::string journey;
  double ms;
  std::string phase;
  std::optional<std::string> source = std::nullopt;
  std::optional<std::string> outcome = std::nullopt;
  std::optional<std::string> composer = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_CHAT_SWITCH_PHASE_H_
