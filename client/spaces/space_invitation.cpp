// Invitations the person received, and the outcome of joining a space.
#include "client/spaces/space_invitation.h"

#include <utility>

#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Turns one element of the "received" list into an invitation and builds the outcome of a join.
// read() settles the fallbacks for ids and name before it hands the parts to make(), which checks
// them and moves them in unchanged. An element without a usable id or space id gives none, so the
// caller decides what a bad element means for the list.
SpaceInvitation SpaceInvitation::make(std::string id, std::string spaceID, std::string spaceName,
                                      std::optional<std::string> about,
                                      std::optional<std::string> from,
                                      std::optional<std::string> invitedBy) {
  VELTO_PRE(!id.empty() && !spaceID.empty() && !spaceName.empty(),
            "an invitation to a named space");
  return SpaceInvitation{std::move(id),    std::move(spaceID), std::move(spaceName),
                         std::move(about), std::move(from),    std::move(invitedBy)};
}

std::optional<SpaceInvitation> SpaceInvitation::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = identifierText(json["id"]);
  if (!id) return std::nullopt;
  auto spaceID = identifierText(json["spaceId"]);
  // "boxId" is looked at only when "spaceId" gives no identifier, so an element with both "s1" and
  // "b2" belongs to "s1".
  if (!spaceID) spaceID = identifierText(json["boxId"]);
  if (!spaceID) return std::nullopt;
  auto spaceName = JSONValue::readText(json["spaceName"]);
  if (!spaceName) spaceName = JSONValue::readText(json["boxName"]);
  // A missing name does not drop the invitation, as a missing id does. The constant is a view and
  // has to become a string for both branches to have one type.
  return make(std::move(*id), std::move(*spaceID),
              spaceName ? std::move(*spaceName) : std::string(unnamedSpace),
              JSONValue::readText(json["about"]), JSONValue::readText(json["from"]),
              JSONValue::readText(json["invitedBy"]));
}

SpaceJoined SpaceJoined::make(std::string status, std::string spaceID) {
  VELTO_PRE(!status.empty() && !spaceID.empty(), "where the person stands, in a space");
  return SpaceJoined{std::move(status), std::move(spaceID)};
}

}  // namespace velto
