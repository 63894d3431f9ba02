// ThreadRunEntry: the run entry a conversation message carries (its "staff_run" block): which
// agent's run, its number and the computer it goes on, with the one-line text shown for it
// and, through State, what the host knows of the run now.
//
// Not the run summary block of a message (ThreadRunSummary) nor the run itself (AgentRun).
#ifndef VELTO_CLIENT_AGENTS_THREAD_RUN_ENTRY_H_
#define VELTO_CLIENT_AGENTS_THREAD_RUN_ENTRY_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "client/agents/agent_run_live.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// A message's run entry. A value; equality member by member; safe to share between threads.
// Stored under the keys "cycleID", "slug", "seq" and "machine" (left out when none).
struct ThreadRunEntry {
  // What the host knows now about the run an entry names; built by the host, never read
  // from JSON.
  struct State {
    // The run is going on.
    bool live = false;
    // The words for how it ended.
    std::optional<std::string> outcome;
    std::optional<std::string> machine;
    AgentRunLive events;
    // Where the run can be opened, and the device that runs it.
    std::optional<std::string> openURL;
    std::optional<std::string> deviceID;

    friend bool operator==(const State&, const State&) = default;
  };

  // The run's id, a lower-cased UUID.
  std::string cycleID;
  // The short name of the agent whose run it is: trimmed, 1 to 80 characters.
  std::string slug;
  // The run's number, shown after "Run #"; any sign.
  std::int64_t seq = 0;
  // The computer the run goes on: trimmed, 1 to 80 characters.
  std::optional<std::string> machine;

  // The entry of the first block that is an object whose "type" is exactly "staff_run"
  // (later blocks are not looked at); none when there is none or it does not read. Its run
  // id is "cycle_id" when the block has that member at all (null included), else "cycleId":
  // a string that, trimmed, has 1 to 200 characters, no white space and is a UUID. "slug"
  // must be a string of 1 to 80 characters once trimmed and "seq" a whole number.
  [[nodiscard]] static std::optional<ThreadRunEntry> make(std::span<const JSONValue> blocks);

  // The entry's one line: "Run #12 on Studio" without a state; "Run #12 · Running on
  // Studio · 5 updates" for a live one (the state's machine, else the entry's); "Run #12 ·
  // Done · 1 update" for an ended one (its outcome, else "Ended"; no machine). The updates
  // are the state's events and dropped events, shown when there is at least one.
  [[nodiscard]] std::string line(const std::optional<State>& state) const;

  friend bool operator==(const ThreadRunEntry&, const ThreadRunEntry&) = default;
};

VELTO_STORED_FIELDS(ThreadRunEntry, cycleID, slug, seq, machine)

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_THREAD_RUN_ENTRY_H_
