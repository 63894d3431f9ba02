// ThreadReplier: someone who replied in a message's thread, a person or an agent.
//
// Not for the thread's replies themselves; only who wrote them.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_REPLIER_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_REPLIER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// A replier: every field optional. A plain value, compared field by field.
struct ThreadReplier {
  std::optional<std::string> userID;     // the replier's user id
  std::optional<std::string> name;       // the replier's name
  std::optional<std::string> agentID;    // the id of the agent that replied
  std::optional<std::string> agentName;  // that agent's name

  // Whether an agent replied: `agentID` or `agentName` is present.
  [[nodiscard]] bool isAgent() const { return agentID.has_value() || agentName.has_value(); }

  // The longest name and agent name read, in characters.
  static constexpr std::size_t maximumName = 320;
  static constexpr std::size_t maximumAgentName = 200;
  // How many elements of a repliers array are read, and how many repliers are kept.
  static constexpr std::int64_t readBound = 16;
  static constexpr std::size_t maximumRepliers = 3;

  // One replier: the display text of "userId", else "user_id" (the first present key
  // decides) as a lower-case UUID; the same of "agentId", else "agent_id"; the display text
  // of "name" (at most 320 characters) and of "agentName", else "agent_name" (at most 200);
  // a text that breaks its rule is left out. None when all four are left out.
  [[nodiscard]] static std::optional<ThreadReplier> read(JSONValueRef value);

  // The first 3 repliers among the first 16 elements of an array, unreadable ones skipped
  // (empty when none reads); none for anything that is not an array.
  [[nodiscard]] static std::optional<std::vector<ThreadReplier>> readList(JSONValueRef value);

  friend bool operator==(const ThreadReplier&, const ThreadReplier&) = default;
};

VELTO_STORED_FIELDS(ThreadReplier, userID, name, agentID, agentName)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_REPLIER_H_
