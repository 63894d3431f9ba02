/*
 * Reads a run's computer use, with the sentence in "words" as the one necessary member: without it
 * the object is refused.
 */
#include "client/agents/agent_run_computer_use.h"

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

std::optional<AgentRunComputerUse> AgentRunComputerUse::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto words = reading::trimmedText(value["words"], 300);
  if (!words) return std::nullopt;
  // A missing "used" stays none while a missing "given" becomes false, so "not told" remains
  // distinct from "not used".
  AgentRunComputerUse use{
      .given = reading::flag(value["given"]),
      .used = value["used"].boolValue(),
      .words = std::move(*words),
      .live = conversations_internal::isString(value["run"], "live"),
  };
  VELTO_POST(!use.words.empty(), "computer use in words");
  return use;
}

}  // namespace velto
