// ThreadReplier: someone who replied in a message's thread, a person or an agent.
//
// Not for the thread's replies themselves; only who wrote them.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_REPLIER_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_REPLIER_H_

#include <optional>
#include <string>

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

  friend bool operator==(const ThreadReplier&, const ThreadReplier&) = default;
};

VELTO_STORED_FIELDS(ThreadReplier, userID, name, agentID, agentName)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_REPLIER_H_
