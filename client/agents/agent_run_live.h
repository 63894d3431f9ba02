// AgentRunLive: the latest events of a run's live feed (the assistant's words and the run's
// activity) and how many the server left out, read leniently from a run's "live".
//
// Not the run's step log (RunLog).
#ifndef VELTO_CLIENT_AGENTS_AGENT_RUN_LIVE_H_
#define VELTO_CLIENT_AGENTS_AGENT_RUN_LIVE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// A run's live feed. A value; equality member by member; safe to share between threads.
struct AgentRunLive {
  // One event, identified by `id`.
  struct Event {
    // Its position in `events`, from 0.
    std::int64_t id = 0;
    // True for words of the assistant, false for activity of the run.
    bool assistant = false;
    // Trimmed, 1 to 1,000 characters.
    std::string text;

    friend bool operator==(const Event&, const Event&) = default;
  };

  // The latest events, in the order sent; at most maxEvents.
  std::vector<Event> events;
  // Events the server left out of the feed; never negative.
  std::int64_t dropped = 0;

  // How many of the feed's elements are read, and how many of the readable ones are kept.
  static constexpr std::int64_t readBound = 200;
  static constexpr std::size_t maxEvents = 40;

  // The feed of a JSON object: of the first 200 elements of "events", the objects whose
  // "kind" is exactly "assistant" or "activity" and whose "text" is a string of 1 to 1,000
  // characters once trimmed; the last 40 of those, numbered from 0. `dropped` is "dropped"
  // as a whole number, 0 when absent or negative. Never fails: no value gives an empty feed.
  [[nodiscard]] static AgentRunLive read(JSONValueRef value);

  friend bool operator==(const AgentRunLive&, const AgentRunLive&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_RUN_LIVE_H_
