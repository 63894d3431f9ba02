/*
 * Turns a raw grant into an AgentGrant, with a fallback for each member, so that only a value that
 * is not an object gives none.
 */
#include "client/agents/agent_grant.h"

#include "client/core/answer_reading.h"

namespace velto {

std::optional<AgentGrant> AgentGrant::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  AgentGrant grant;
  const JSONValueRef keys = value["keys"];
  if (const auto count = reading::whole(keys)) {
    grant.keys = Keys::atMost(*count);
  } else if (keys.array() != nullptr) {
    // A list of keys counts its elements up to the house bound.
    grant.keys = Keys::atMost(static_cast<std::int64_t>(reading::items(keys).size()));
  }
  // A missing or non-string mode differs from "auto", as does "Auto", so the agent asks first.
  grant.asksFirst = value["approvalMode"].string() != std::optional<std::string_view>("auto");
  grant.maxCapTTLSeconds = value["maxCapTtlSeconds"].intValue();
  grant.revoked = reading::flag(value["revoked"]);
  return grant;
}

}  // namespace velto
