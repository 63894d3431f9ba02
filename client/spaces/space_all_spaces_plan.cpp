// What one level for all shared spaces changes, and its reader.
#include "client/spaces/space_all_spaces_plan.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// Reads the server's answer on one level for many spaces into a plan with a row per space.
// SpaceAllSpacesPlan::read throws when the list or the words on the whole change are missing,
// whereas Row::read gives none for a bad row, so the other rows survive. The same path serves a
// change made and one merely proposed; `applied` tells them apart.
constexpr std::string_view kTool = "velto_space_agent_set";

}  // namespace

std::optional<SpaceAllSpacesPlan::Row> SpaceAllSpacesPlan::Row::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto spaceID = reading::cutDisplayText(json["spaceId"], 200);
  auto space = reading::cutDisplayText(json["space"], 200);
  if (!spaceID || !space) return std::nullopt;
  // Values go by position, and `now`, `nowName`, `after` and `failed` share a type, so their order
  // must match the header.
  return Row{std::move(*spaceID),
             std::move(*space),
             reading::cutDisplayText(json["now"], 40),
             reading::cutDisplayText(json["nowName"], 40),
             reading::flag(json["changes"]),
             reading::cutDisplayText(json["after"], 40),
             reading::cutDisplayText(json["failed"], 500)};
}

SpaceAllSpacesPlan SpaceAllSpacesPlan::read(JSONValueRef json) {
  if (!json["spaces"].array()) throw VeltoError::unreadable(kTool);
  auto said = reading::cutDisplayText(json["said"], 1500);
  // Unlike the person, agent and level name, these words have no default to fall back on.
  if (!said) throw VeltoError::unreadable(kTool);
  auto spaces = reading::records(json["spaces"], maxSpaces, &Row::read);
  // Works on the rows already limited to 50, so one repeat among 50 leaves 49. The stated return
  // type avoids copying each id.
  space_reading::keepFirstOfEachID(spaces, [](const Row& row) -> const std::string& { return row.id(); });
  SpaceAllSpacesPlan plan{reading::cutDisplayText(json["person"], 120).value_or(std::string(unnamedPerson)),
                          reading::cutDisplayText(json["agent"], 120).value_or(std::string(unnamedAgent)),
                          reading::cutDisplayText(json["levelName"], 40).value_or(std::string(unnamedLevel)),
                          std::move(*said),
                          reading::flag(json["applied"]),
                          std::move(spaces)};
  VELTO_ENSURE(plan.spaces.size() <= static_cast<std::size_t>(maxSpaces) &&
                   space_reading::idsAreDistinct(plan.spaces,
                                                 [](const Row& row) -> const std::string& { return row.id(); }),
               "each space once, at most 50");
  return plan;
}

}  // namespace velto
