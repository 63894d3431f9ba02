// AgentTime: the one reader of the time texts in the agents area's answers (the fleet, agent
// setup, the agents page and computers, agent work and runs), with its repair of fractions
// longer than milliseconds.
//
// Not the reader of the thread model's timestamps (VeltoTime) nor of timestamps inside ids
// (VeltoInstant).
#ifndef VELTO_CLIENT_AGENTS_AGENT_TIME_H_
#define VELTO_CLIENT_AGENTS_AGENT_TIME_H_

#include <optional>
#include <string_view>

#include "client/core/date.h"

namespace velto {

// The agents' time reader. Pure, thread-safe, never throws.
struct AgentTime {
  // The instant `text` names, or none. None for an empty text and for more than 64
  // characters; the text is not trimmed. Read as "YYYY-MM-DDTHH:MM:SS" with "Z" (or "z") or
  // an offset "+HHMM"/"+HH:MM", first without a fraction, then with one of 1 to 3 digits.
  // When both fail and the first "." is followed by a run of numbers and then more text,
  // the run is cut to its first three characters and the text read again with a fraction:
  //   date("2026-03-01T10:15:30.123456Z") is 10:15:30.123 UTC.
  [[nodiscard]] static std::optional<Date> date(std::string_view text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_TIME_H_
