#include "client/agents/agent_run_computer_use.h"

#include "client/agents/internal/run_json.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

std::optional<AgentRunComputerUse> AgentRunComputerUse::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto words = agents_internal::trimmedText(value["words"], 300);
  if (!words) return std::nullopt;
  AgentRunComputerUse use{
      .given = value["given"].boolValue().value_or(false),
      .used = value["used"].boolValue(),
      .words = std::move(*words),
      .live = conversations_internal::isString(value["run"], "live"),
  };
  VELTO_POST(!use.words.empty(), "computer use in words");
  return use;
}

}  // namespace velto
