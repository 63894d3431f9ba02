// A person named in a space answer, and its reader.
#include "client/spaces/space_person_ref.h"

#include <utility>

#include "contract/check.h"

namespace velto {

SpacePersonRef SpacePersonRef::make(std::optional<std::string> userID, std::string name,
                                    std::optional<PersonPicture> picture) {
  VELTO_PRE(!name.empty(), "a person is named");
  return SpacePersonRef{std::move(userID), std::move(name), std::move(picture)};
}

SpacePersonRef SpacePersonRef::someone(std::string_view name) {
  return make(std::nullopt, std::string(name), std::nullopt);
}

std::optional<SpacePersonRef> SpacePersonRef::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto name = JSONValue::readText(json["name"]);
  if (!name) return std::nullopt;
  return SpacePersonRef{JSONValue::readText(json["userId"]), std::move(*name),
                        PersonPicture::read(json["picture"])};
}

// The fallback replaces the whole person: an object with a "userId" but no readable "name" loses
// that id and its picture too.
SpacePersonRef SpacePersonRef::readOrSomeone(JSONValueRef json) {
  if (auto person = read(json)) return std::move(*person);
  return someone();
}

}  // namespace velto
