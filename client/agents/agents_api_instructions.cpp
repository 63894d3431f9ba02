// An agent's instructions: AgentsAPI::instructions and saveInstructions.
#include <algorithm>
#include <string>

#include "client/agents/agents_api.h"
#include "client/core/answer_reading.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// Reads an agent's instruction bundle and replaces it, one tool call for each direction. Both
// methods check the agent reference before calling. Both also hold the bundle to one rule, that
// some file in it is the skill file: a save states this as a precondition, and a read turns an
// answer that breaks it into an unreadable error.
constexpr double kTimeout = 30;
constexpr std::string_view kShowTool = "velto_agent_skill_show";

struct ShowInput {
  std::string agent;
};
VELTO_STORED_FIELDS(ShowInput, agent)

struct SaveInput {
  std::string agent;
  std::vector<AgentInstructions::File> files;
  std::optional<std::int64_t> baseVersion;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(SaveInput, agent, files, baseVersion, idempotencyKey)

bool holdsSkill(const std::vector<AgentInstructions::File>& files) {
  // An empty list gives false, so this check also rules out a bundle with no files.
  return std::any_of(files.begin(), files.end(), [](const auto& file) { return file.isSkill(); });
}

}  // namespace

AgentInstructions AgentsAPI::instructions(const std::string& of) const {
  VELTO_REQUIRE(isRef(of), "an agent is named by its id or @slug");
  AgentInstructions bundle = tools.call<AgentInstructions>(Tool(std::string(kShowTool)), ShowInput{of}, kTimeout);
  // An answer can decode properly and still carry no skill file. Throwing here keeps a caller from
  // taking it for the agent's instructions and saving over them.
  if (!holdsSkill(bundle.files)) throw VeltoError::unreadable(kShowTool);
  return bundle;
}

AgentInstructionsSaved AgentsAPI::saveInstructions(const std::string& of,
                                                   const std::vector<AgentInstructions::File>& files,
                                                   std::optional<std::int64_t> baseVersion,
                                                   const std::string& key) const {
  VELTO_REQUIRE(isRef(of), "an agent is named by its id or @slug");
  VELTO_REQUIRE(holdsSkill(files) && files.size() <= AgentInstructions::maxFiles, "a skill bundle has a SKILL.md");
  // No base version is allowed, but 0 is not.
  VELTO_REQUIRE(!baseVersion || *baseVersion >= 1, "a version is counted from 1");
  VELTO_REQUIRE(reading::hasCharacters(key, 8, 200), "a save's key");
  return tools.call<AgentInstructionsSaved>("velto_agent_skill_set", SaveInput{of, files, baseVersion, key},
                                            kTimeout);
}

}  // namespace velto
