// Run detail and run control of AgentsAPI: showing a run (whole or its live part), stopping
// it and undoing one of its effects.
#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/agent_run.h"
#include "client/agents/agent_run_detail.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kShowTool = "velto_run_show";

// Callers fill this by position, as {id, cursor, liveOnly}, so a change to the member order must
// be carried into run() and liveRun().
struct RunShowInput {
  std::string runId;
  std::optional<std::string> effectsCursor;
  std::optional<bool> liveOnly;
};
VELTO_STORED_FIELDS(RunShowInput, runId, effectsCursor, liveOnly)

struct RunCancelInput {
  // Filled by position in cancel(). `runId` and `idempotencyKey` are both strings, so swapping
  // them here would still compile and send each under the other's name.
  std::string runId;
  std::optional<std::string> why;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(RunCancelInput, runId, why, idempotencyKey)

struct UndoInput {
  std::string effectId;
};
VELTO_STORED_FIELDS(UndoInput, effectId)

// The detail of `input`, which must be the run asked for.
AgentRunDetail shown(const ToolClient& tools, const RunShowInput& input) {
  AgentRunDetail detail = tools.call<AgentRunDetail>(Tool(std::string(kShowTool)), input, kTimeout);
  // Ids are compared without regard to letter case, so asking for "Run-7A" accepts an answer about
  // "run-7a". An answer about another run is thrown away as unreadable, so neither caller can show
  // the wrong run.
  const bool asked = text::lowercased(detail.run.id) == text::lowercased(input.runId);
  if (!asked) throw VeltoError::unreadable(kShowTool);
  return detail;
}

}  // namespace

// The space and slash test comes on top of the length bound: "a/b" and "a b" are refused though
// both are short enough.
bool AgentsAPI::isRunID(std::string_view text) {
  return !text.empty() && text.find_first_of(" /") == std::string_view::npos &&
         reading::hasCharacters(text, 1, 200);
}

AgentRunDetail AgentsAPI::run(const std::string& id, const std::optional<std::string>& effectsCursor) const {
  VELTO_REQUIRE(isRunID(id), "a run is named by its id");
  VELTO_REQUIRE(!effectsCursor || reading::hasCharacters(*effectsCursor, 1, AgentRunDetail::maxCursor),
                "a cursor the server gave");
  return shown(tools, RunShowInput{id, effectsCursor, std::nullopt});
}

AgentRunDetail AgentsAPI::liveRun(const std::string& id) const {
  VELTO_REQUIRE(isRunID(id), "a run is named by its id");
  // Differs from run() only in sending `liveOnly` as true and no cursor; run() leaves `liveOnly`
  // unset, not false.
  return shown(tools, RunShowInput{id, std::nullopt, true});
}

std::optional<AgentRun> AgentsAPI::cancel(const std::string& run, const std::optional<std::string>& why,
                                          const std::string& key) const {
  VELTO_REQUIRE(isRunID(run), "a run is named by its id");
  // The lower bound is 0, so an empty reason passes and is sent as given, distinct from no reason
  // at all.
  VELTO_REQUIRE(!why || reading::hasCharacters(*why, 0, 2000), "a reason of at most 2000 characters");
  VELTO_REQUIRE(reading::hasCharacters(key, 1, 200), "a stop's key");
  const JSONValue answer = tools.call<JSONValue>("velto_run_cancel", RunCancelInput{run, why, key}, kTimeout);
  // The stopped run is read from the member "cycle". If no run can be read there the result is
  // none and nothing is thrown, so a caller must not take none as proof that the stop failed.
  return AgentRun::read(answer["cycle"]);
}

AgentUndo AgentsAPI::undo(const std::string& effect) const {
  if (!SpacesAPI::isID(effect)) throw VeltoError::unreadable(kShowTool);
  return tools.call<AgentUndo>("velto_effect_undo", UndoInput{effect}, kTimeout);
}

}  // namespace velto
