// Arbitrary bytes, read as JSON, through the readers of an agent's work: a run's detail and
// its parts, an agent's spaces, feedback pages and records, an edit's answer, a skill bundle
// and a save, the answers of connecting and allowing an agent, and how an author run ends;
// the bytes themselves also go through the request-link reader and the version reader. A
// reader may refuse only as it says (DecodingError for decoded answers, none for the lenient
// readers); it must never crash, throw anything else or report a broken rule, and what it
// keeps must meet the rules its record states.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "client/agents/agent_connect.h"
#include "client/agents/agent_edit.h"
#include "client/agents/agent_feedback.h"
#include "client/agents/agent_instructions.h"
#include "client/agents/agent_run_detail.h"
#include "client/agents/agent_space.h"
#include "client/agents/builder_end.h"
#include "client/agents/machine_version.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "contract/contract.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::decoded;
using fuzz::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::stopOnBrokenRules();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto id = AgentRegistrationLink::registrationID(bytes)) require(AgentRegistrationLink::isID(*id));
  if (const auto numbers = MachineVersion::numbers(bytes)) require(!numbers->empty() && numbers->size() <= 8);

  const auto value = JSONValue::tryParse(bytes);
  if (!value) return 0;
  if (const auto detail = decoded<AgentRunDetail>(*value)) {
    require(!detail->run.id.empty());
    if (detail->summary) require(text::characterCount(*detail->summary) <= AgentRunDetail::maxSummary);
    if (detail->effectsCursor) require(text::hasCharacterCount(*detail->effectsCursor, 1, AgentRunDetail::maxCursor));
    for (const auto& effect : detail->effects) require(!effect.id.empty() && !effect.summary.empty());
  }
  if (const auto spaces = AgentSpaces::read(*value)) {
    std::set<std::string> ids;
    for (const auto& space : spaces->spaces) {
      require(ids.insert(space.id).second && AgentSpace::isID(space.id) && !space.name.empty());
      require(space.here || (!space.level && !space.warning && space.peopleNames.empty()));
    }
  }
  if (const auto page = decoded<AgentFeedbackPage>(*value)) {
    for (const auto& feedback : page->feedback) require(!feedback.revisions.empty());
  }
  if (const auto answer = decoded<AgentEditAnswer>(*value)) {
    require(std::set<std::string>(answer->changed.begin(), answer->changed.end()).size() == answer->changed.size());
  }
  (void)decoded<AgentInstructions>(*value);
  (void)decoded<AgentInstructionsSaved>(*value);
  (void)decoded<AgentConnection>(*value);
  (void)decoded<AgentAllowed>(*value);
  (void)decoded<AgentUndo>(*value);
  for (const char* tool : {"velto_key_assistant", "velto_cap_author"}) {
    (void)BuilderEnd::of(BuilderRun{"r", "done", false, std::nullopt, {}, *value, std::nullopt, std::nullopt,
                                    std::nullopt, tool});
  }
  return 0;
}
