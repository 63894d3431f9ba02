// ThreadRunSummary: the run summary a run leaves as a block of a conversation message
// ("run_summary"): which run and agent, what it did, the cards it made and how much mail it
// filed without showing the person.
//
// Not the message's run entry (ThreadRunEntry) nor the filed mail itself (AgentRunFiled).
#ifndef VELTO_CLIENT_AGENTS_THREAD_RUN_SUMMARY_H_
#define VELTO_CLIENT_AGENTS_THREAD_RUN_SUMMARY_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// A message's run summary. A value; equality member by member; safe to share between
// threads. Stored under "cycleID", "agentID" (left out when none), "summary", "cardIDs" and
// "filedCount".
struct ThreadRunSummary {
  // The run's id, a lower-cased UUID.
  std::string cycleID;
  // The agent's id, a lower-cased UUID.
  std::optional<std::string> agentID;
  std::string summary;
  // At most 64, distinct, each 1 to 210 characters without a space, in the order given.
  std::vector<std::string> cardIDs;
  // Never negative.
  std::int64_t filedCount = 0;

  // How many card ids are read.
  static constexpr std::int64_t maxCardIDs = 64;

  // The summary of the first block that is an object whose "type" is "run_summary"; none
  // without one or when its run id ("cycle_id", else "cycleId": trimmed, 1 to 200
  // characters, no white space, a UUID) does not read. The snake_case key is read first
  // throughout. The summary is "summary" trimmed and cut to 600 characters, else `text` as
  // passed; the count is "filed_count" as a whole number, 0 when missing or negative.
  [[nodiscard]] static std::optional<ThreadRunSummary> make(std::span<const JSONValue> blocks,
                                                            std::string_view text);

  // "Filed without showing you (3)".
  [[nodiscard]] std::string filedTitle() const;

  friend bool operator==(const ThreadRunSummary&, const ThreadRunSummary&) = default;
};

VELTO_STORED_FIELDS(ThreadRunSummary, cycleID, agentID, summary, cardIDs, filedCount)

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_THREAD_RUN_SUMMARY_H_
