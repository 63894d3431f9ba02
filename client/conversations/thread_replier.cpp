/*
 * Reads the people and agents who replied in a thread from JSON. readList() bounds the work and
 * passes each element to read(), which keeps whichever fields are usable.
 */
#include "client/conversations/thread_replier.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"

namespace velto {

using conversations_internal::firstPresent;

std::optional<ThreadReplier> ThreadReplier::read(JSONValueRef value) {
  ThreadReplier replier;
  replier.userID = reading::uuid(firstPresent(value, "userId", "user_id"));
  replier.agentID = reading::uuid(firstPresent(value, "agentId", "agent_id"));
  replier.name = reading::displayText(value["name"], maximumName);
  replier.agentName =
      reading::displayText(firstPresent(value, "agentName", "agent_name"), maximumAgentName);
  // One usable field is enough: an object with a good name and a malformed user id still gives a
  // replier.
  if (!replier.userID && !replier.agentID && !replier.name && !replier.agentName) {
    return std::nullopt;
  }
  return replier;
}

std::optional<std::vector<ThreadReplier>> ThreadReplier::readList(JSONValueRef value) {
  if (value.array() == nullptr) return std::nullopt;
  std::vector<ThreadReplier> repliers;
  for (const JSONValue& item : reading::items(value, readBound)) {
    // Skipped elements do not count towards the limit, so with readable ones at positions 2, 5, 6
    // and 9 the first three are kept and the last is never read.
    if (repliers.size() == maximumRepliers) break;
    if (auto replier = read(item)) repliers.push_back(std::move(*replier));
  }
  return repliers;
}

}  // namespace velto
