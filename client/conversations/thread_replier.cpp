#include "client/conversations/thread_replier.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {

using conversations_internal::firstPresent;

namespace {

std::optional<std::string> uuidOf(JSONValueRef value) {
  const auto text = JSONValue::readText(value);
  if (!text) return std::nullopt;
  return lowercasedUUID(*text);
}

std::optional<std::string> bounded(JSONValueRef value, std::size_t maximum) {
  auto text = JSONValue::readText(value);
  if (text && text::characterCount(*text) > maximum) return std::nullopt;
  return text;
}

}  // namespace

std::optional<ThreadReplier> ThreadReplier::read(JSONValueRef value) {
  ThreadReplier replier;
  replier.userID = uuidOf(firstPresent(value, "userId", "user_id"));
  replier.agentID = uuidOf(firstPresent(value, "agentId", "agent_id"));
  replier.name = bounded(value["name"], maximumName);
  replier.agentName = bounded(firstPresent(value, "agentName", "agent_name"), maximumAgentName);
  if (!replier.userID && !replier.agentID && !replier.name && !replier.agentName) {
    return std::nullopt;
  }
  return replier;
}

std::optional<std::vector<ThreadReplier>> ThreadReplier::readList(JSONValueRef value) {
  if (value.array() == nullptr) return std::nullopt;
  std::vector<ThreadReplier> repliers;
  for (const JSONValue& item : JSONValue::readItems(value, readBound)) {
    if (repliers.size() == maximumRepliers) break;
    if (auto replier = read(item)) repliers.push_back(std::move(*replier));
  }
  return repliers;
}

}  // namespace velto
