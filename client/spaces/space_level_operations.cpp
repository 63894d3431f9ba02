// The operations of SpacesAPI on agent levels: the level choice of a space, setting one
// agent's level there, and one level in every space shared with someone.
#include <utility>

#include "client/core/answer_reading.h"
#include "client/conversations/chat_agent_ref.h"
#include "client/core/clock.h"
#include "client/core/held_allow.h"
#include "client/core/tool_calls.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_agent_choice.h"
#include "client/spaces/space_agent_levels.h"
#include "client/spaces/space_all_spaces_plan.h"
#include "client/spaces/space_level.h"
#include "client/spaces/space_level_change.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

using spaces_internal::kTimeout;

// Reads and changes how far an agent reaches in a space. agentLevels asks for one space's agents,
// while setAgentLevel and applyToAllSpaces share the tool named here and differ by sending
// "spaceId" or "allSpacesWith". Each operation checks its arguments, makes one call under the
// shared timeout and hands the answer to a reader. Nothing is kept between calls, so a preview and
// the change it previews are two separate calls.
constexpr std::string_view kSetTool = "velto_space_agent_set";

// Whether `ref` is the Velto, or exactly one agent or session by a UUID.
bool isValidRef(const ChatAgentRef& ref) {
  // The views borrow the strings inside `ref`, so they hold only for this call. An absent id goes
  // in as none, not as empty text.
  return ChatAgentRef::isValid(ref.agentID ? std::optional<std::string_view>(*ref.agentID) : std::nullopt,
                               ref.sessionID ? std::optional<std::string_view>(*ref.sessionID)
                                             : std::nullopt);
}

}  // namespace

SpaceAgentLevels SpacesAPI::agentLevels(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_space_agents", JSONValue(JSONValue::Object{{"spaceId", spaceID}}), kTimeout);
  SpaceAgentLevels levels = SpaceAgentLevels::read(answer, spaceID);
  // The id check ties the result to the space that was asked for, and distinct ids let a caller
  // look up an agent by id and find one choice.
  VELTO_ENSURE(levels.spaceID == spaceID &&
                   space_reading::idsAreDistinct(levels.agents,
                                                 [](const SpaceAgentChoice& a) { return a.id(); }),
               "the space asked for, each agent once");
  return levels;
}

SpaceLevelAnswer SpacesAPI::setAgentLevel(const SpaceLevelChange& change, bool hold,
                                          const Clock* clock) const {
  VELTO_REQUIRE(change.sound && isValidRef(change.agent),
                "one agent, and a change whose parts fit its level");
  VELTO_REQUIRE(isID(change.spaceID), "a space is named by its id");
  VELTO_REQUIRE(!hold || change.level != SpaceLevel::here, "only a raise is held");

  JSONValue::Object input{{"spaceId", change.spaceID},
                          {"agent", change.agent.wire()},
                          {"level", rawValue(change.level)}};
  // Optional parts are left out of the input when unset, so the server sees a missing member, not
  // a null or a made-up default.
  if (change.computer) input.insertOrAssign("computer", *change.computer);
  if (change.folders) {
    JSONValue::Array folders;
    for (const auto& folder : *change.folders) folders.emplace_back(folder);
    input.insertOrAssign("folders", std::move(folders));
  }
  if (change.runsPerHour) input.insertOrAssign("runsPerHour", *change.runsPerHour);
  // The test is whether a value is present, not whether it is true, so an `asksFirst` holding
  // false is still sent.
  if (change.asksFirst) input.insertOrAssign("asksFirst", *change.asksFirst);
  if (change.until) input.insertOrAssign("until", *change.until);
  // The mode and its four sizes travel together: without a sandbox none of the five members is
  // sent.
  if (change.sandbox) {
    input.insertOrAssign("mode", "sandboxed");
    input.insertOrAssign("cpus", change.sandbox->cpus);
    input.insertOrAssign("memoryGb", change.sandbox->memoryGB);
    input.insertOrAssign("minutes", change.sandbox->minutes);
    input.insertOrAssign("diskGb", change.sandbox->diskGB);
  }
  if (hold) input.insertOrAssign("hold", true);
  const auto answer =
      tools.call<JSONValue>(Tool(std::string(kSetTool)), JSONValue(std::move(input)), kTimeout);

  if (hold) {
    // The time is taken after the call returns. A null `clock` means the system clock; passing one
    // lets the caller fix the moment the held answer is read against.
    auto held = HeldAllow::of(answer, clock ? clock->now() : Clock::system()->now());
    // A held answer counts only when its undo tool is the same tool that was just called. One that
    // names another tool is not taken as this change being held.
    if (held && held->undoTool.rawValue == kSetTool) return SpaceLevelAnswer::ofHeld(std::move(*held));
  }
  // This is reached without `hold`, and also when `hold` was asked for but the answer did not read
  // as a held change; the answer is then read as a level already set.
  SpaceLevelSet set = SpaceLevelSet::read(answer);
  VELTO_ENSURE(!set.said.empty(), "the server's words for what it did");
  return SpaceLevelAnswer::ofSet(std::move(set));
}

SpaceAllSpacesPlan SpacesAPI::applyToAllSpaces(const std::string& with, const ChatAgentRef& agent,
                                               SpaceLevel level, bool preview) const {
  VELTO_REQUIRE(reading::hasCharacters(with, 1, 254), "someone named");
  VELTO_REQUIRE(level == SpaceLevel::here || level == SpaceLevel::memory,
                "Here or Memory: Folders and Full computer are set one space at a time");
  VELTO_REQUIRE(isValidRef(agent), "the Velto, one agent or one session");
  JSONValue::Object input{
      {"allSpacesWith", with}, {"agent", agent.wire()}, {"level", rawValue(level)}};
  // A real change carries no "preview" member at all, so leaving this line out would turn a
  // preview into a change in every shared space.
  if (preview) input.insertOrAssign("preview", true);
  const auto answer =
      tools.call<JSONValue>(Tool(std::string(kSetTool)), JSONValue(std::move(input)), kTimeout);
  return SpaceAllSpacesPlan::read(answer);
}

}  // namespace velto
