// An agent taking part in a space, its reader and the lines that present it.
#include "client/spaces/space_agent.h"

#include <utility>

#include "client/agents/agent_marks.h"
#include "client/conversations/agent_identity_presentation.h"
#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// The key under which the spaces answers give why an agent has its level.
constexpr std::string_view kLevelWhyKey = "levelWhy";

// Borrows the text without copying it, so the view holds only while the optional it came from
// lives unchanged. None stays none, distinct from an empty text.
std::optional<std::string_view> view(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return std::string_view(*value);
}

}  // namespace

// Takes a value already filled in by field name, checks it and hands it back; it fills in no
// defaults, which is left to read().
SpaceAgent SpaceAgent::make(SpaceAgent fields) {
  VELTO_PRE(!fields.id.empty() && !fields.name.empty(), "an agent has an id and a name");
  // A warning is either absent or has text; an empty one breaks the rule.
  VELTO_PRE(!fields.levelWarning || !fields.levelWarning->empty(), "a warning says something");
  return fields;
}

std::optional<SpaceAgent> SpaceAgent::read(JSONValueRef json) {
  auto id = identifierText(json["agentId"]);
  if (!id) return std::nullopt;
  auto owner = SpacePersonRef::read(json["owner"]);
  // The id and the owner are the two things an agent cannot do without. Other missing fields get a
  // default or stay none.
  if (!owner) return std::nullopt;

  auto reach = reading::records(json["reach"], space_reading::listBound, &SpaceReach::read);
  auto guestAgentID = JSONValue::readText(json["guestAgentId"]);
  // A guest agent's level is its own space's business, not this one's.
  const bool guest = guestAgentID.has_value();

  // `guest` was settled before `guestAgentID` is moved into the agent, and it leaves both level
  // fields unset for a guest agent even when the answer carries them.
  SpaceAgent agent = make(SpaceAgent{
      .id = std::move(*id),
      .name = JSONValue::readText(json["name"]).value_or(std::string(space_words::anAgent)),
      .kind = JSONValue::readText(json["kind"]),
      .owner = std::move(*owner),
      .yours = reading::flag(json["yours"]),
      .acceptsMessages = json["acceptsMessages"].boolValue(),
      .reach = std::move(reach),
      .guestAgentID = std::move(guestAgentID),
      .lastReadAt = reading::time(json["lastReadAt"]),
      .readsWhen = JSONValue::readText(json["readsWhen"]),
      .wake = reading::displayText(json["wake"], maxWake),
      .computer = reading::displayText(json["computer"], maxComputer),
      .system = reading::displayText(json["system"], maxSystem),
      .host = reading::displayText(json["host"], maxHost),
      .level = guest ? std::nullopt : AgentLevel::read(json, kLevelWhyKey),
      .levelWarning =
          guest ? std::nullopt : reading::cutDisplayText(json["levelWarning"], maxLevelWarning),
      .pausedHere = reading::flag(json["pausedHere"]),
      .face = {}});
  // The face starts empty and is set after make(), whose checks do not look at it. An agent
  // without a "face" text still goes through emoji(), which is then given none.
  const auto face = JSONValue::readText(json["face"]);
  agent.face = AgentMarks::emoji(view(face));
  return agent;
}

bool SpaceAgent::isAdvancedConnection() const {
  // A guest agent is ruled out before its kind and wake are looked at.
  if (guestAgentID) return false;
  return AgentIdentityPresentation::isConnection(view(kind), view(wake));
}

std::optional<std::string> SpaceAgent::answersOnlyFrom() const {
  return AgentIdentityPresentation::answersOnlyFrom(view(kind), view(wake), view(computer), name);
}

// Unlike isAdvancedConnection(), this has no exception for guest agents: kind and wake alone
// decide.
bool SpaceAgent::isSystemAgent() const {
  return AgentIdentityPresentation::isSystemAgent(view(kind), view(wake));
}

std::optional<std::string> SpaceAgent::ownLine() const {
  // The fields are passed by name because several are texts of the same type and a swapped pair
  // would still compile.
  return AgentIdentityPresentation::ownLine({.kind = kind,
                                             .wake = wake,
                                             .computer = computer,
                                             .name = name,
                                             .system = system,
                                             .host = host});
}

}  // namespace velto
