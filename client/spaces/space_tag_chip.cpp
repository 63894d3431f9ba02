// Tag chips of spaces, and their reader.
#include "client/spaces/space_tag_chip.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

SpaceTagChip SpaceTagChip::make(std::string tag, SpaceTagScope scope,
                                std::vector<std::string> spaceIDs) {
  const std::size_t count = text::characterCount(tag);
  VELTO_PRE(count >= 1 && count <= 40, "a tag of 1 to 40 characters");
  return SpaceTagChip{std::move(tag), scope, std::move(spaceIDs)};
}

std::optional<SpaceTagChip> SpaceTagChip::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto tag = JSONValue::readText(json["tag"]);
  if (!tag) return std::nullopt;
  const auto scopeText = json["scope"].string();
  const auto scope = scopeText ? fromRawValue<SpaceTagScope>(*scopeText) : std::nullopt;
  if (!scope) return std::nullopt;
  // Built without make(): the server's tags are taken whole, so a longer one is no broken
  // rule of ours.
  return SpaceTagChip{std::move(*tag), *scope,
                      reading::displayTexts(json["spaceIds"], space_reading::listBound)};
}

std::string SpaceTagChip::id() const {
  return std::string(rawValue(scope)) + ":" + text::lowercased(tag);
}

}  // namespace velto
