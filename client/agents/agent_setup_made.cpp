/*
 * Reads the answer to applying a setup draft into either the agent made or the problem reported,
 * then adds what was applied and which change can be undone.
 */
#include "client/agents/agent_setup_made.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"

namespace velto {
namespace {

// The most "applied" texts read.
constexpr std::int64_t kAppliedBound = 1'000;

}  // namespace

std::optional<AgentSetupMade> AgentSetupMade::read(JSONValueRef answer) {
  AgentSetupMade made;
  if (const auto effective = answer["effective"].boolValue()) {
    if (*effective) {
      made.agent = identifierText(answer["agentId"]);
    } else {
      made.problem = JSONValue::readText(answer["said"]);
    }
  }
  // Also reached when "effective" is missing or no boolean, as neither member was then filled.
  if (!made.agent && !made.problem) return std::nullopt;
  made.applied = reading::displayTexts(answer["applied"], kAppliedBound);
  const JSONValueRef undo = answer["undo"];
  if (undo.has_value() && !undo.isNull()) made.undoChange = identifierText(answer["change"]);
  // One "change" id can serve as both undoChange and firstRunChange.
  if (made.agent && answer["firstRunSeq"].intValue() == std::optional<std::int64_t>(1)) {
    made.firstRunChange = identifierText(answer["change"]);
  }
  return made;
}

}  // namespace velto
