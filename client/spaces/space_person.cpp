// A person of a space and their reader.
#include "client/spaces/space_person.h"

#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Builds a person of a space from a JSON object, with make as the common last step that checks the
// rules between members. Only a missing user id loses the person; other members fall back to a
// default or to none.
SpacePerson SpacePerson::make(SpacePerson fields) {
  VELTO_PRE(!fields.id.empty() && !fields.name.empty(), "a person has an id and a name");
  // A person without access passes whatever the two flags say; access together with either flag
  // breaks the rule.
  VELTO_PRE(!fields.access || (!fields.you && !fields.guest),
            "access is said only of someone else who is no guest");
  return fields;
}

std::optional<SpacePerson> SpacePerson::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = identifierText(json["userId"]);
  if (!id) return std::nullopt;
  // Both flags are read ahead of the value because they also decide whether "access" is read.
  const bool you = reading::flag(json["you"]);
  const bool guest = reading::flag(json["guest"]);
  // A guest sent with an "access" object ends up with none, so make's second precondition holds. A
  // missing "role" compares unequal to "admin" and leaves the flag false.
  return make(SpacePerson{
      .id = std::move(*id),
      .name = JSONValue::readText(json["name"]).value_or(std::string(space_words::someone)),
      .admin = json["role"].string() == std::optional<std::string_view>("admin"),
      .you = you,
      .agentIDs = reading::displayTexts(json["agentIds"], space_reading::listBound),
      .guest = guest,
      .picture = PersonPicture::read(json["picture"]),
      .access = you || guest ? std::nullopt : PersonAccess::read(json["access"])});
}

}  // namespace velto
