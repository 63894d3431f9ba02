// A cap the agents of a space can reach, the pause of the space's agents, and the reader.
#include "client/spaces/space_reach.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Builds the caps agents can reach and the pause state of those agents, with each make checking
// its values before moving them into place. For a cap, read fills the gaps with defaults first and
// then goes through make.
SpaceReach SpaceReach::make(std::string id, std::string title, std::string kind,
                            std::optional<SpacePersonRef> from, bool live, bool low,
                            std::optional<std::int64_t> turnsLeft) {
  VELTO_PRE(!id.empty() && !title.empty(), "a cap has an id and a title");
  // No count at all passes, and so does 0, which says that the turns are counted and used up.
  VELTO_PRE(!turnsLeft || *turnsLeft >= 0, "turns left are not negative");
  return SpaceReach{std::move(id), std::move(title), std::move(kind), std::move(from),
                    live,          low,              turnsLeft};
}

std::optional<SpaceReach> SpaceReach::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = identifierText(json["capId"]);
  // The id has no default, so a cap without one is dropped, while a missing title or kind is
  // filled in below.
  if (!id) return std::nullopt;
  auto title = JSONValue::readText(json["title"]);
  auto kind = JSONValue::readText(json["kind"]);
  std::optional<SpacePersonRef> from;
  // A "from" without a readable name leaves the person out and keeps the cap; no "Someone" is put
  // in their place.
  if (json["from"].object()) from = SpacePersonRef::read(json["from"]);
  return make(std::move(*id), title ? std::move(*title) : std::string(space_words::untitledCap),
              kind ? std::move(*kind) : std::string(brought), std::move(from),
              reading::flag(json["live"], true), reading::flag(json["low"]),
              space_reading::countWhenGiven(json["turnsLeft"]));
}

SpaceAgentsPause SpaceAgentsPause::make(std::string spaceID, bool paused,
                                        std::optional<Date> pausedAt) {
  VELTO_PRE(!spaceID.empty(), "a space by its id");
  // The rule runs one way: a pause without a time is allowed, a time without a pause is not.
  VELTO_PRE(paused || !pausedAt, "only a pause has a time");
  return SpaceAgentsPause{std::move(spaceID), paused, pausedAt};
}

}  // namespace velto
