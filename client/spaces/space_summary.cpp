// One space of the person's list, and its reader.
#include "client/spaces/space_summary.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Tests the values before moving them, because a moved-from id or name could look empty. The
// initializer below is positional and must follow the order of the fields in the struct: people
// and capCount have the same type, so swapping them would still compile.
SpaceSummary SpaceSummary::make(std::string id, std::string name, std::optional<std::string> about,
                                std::optional<std::string> runBy, std::vector<std::string> members,
                                std::int64_t caps, std::optional<bool> runs,
                                std::optional<std::string> role, std::optional<std::string> origin,
                                std::optional<std::int64_t> people,
                                std::optional<std::int64_t> capCount,
                                std::optional<std::string> collaborationID,
                                std::optional<RowOrg> org) {
  VELTO_PRE(!id.empty() && !name.empty(), "a space has an id and a name");
  VELTO_PRE(caps >= 0, "a count of caps");
  return SpaceSummary{std::move(id),
                      std::move(name),
                      std::move(about),
                      std::move(runBy),
                      std::move(members),
                      caps,
                      runs,
                      std::move(role),
                      std::move(origin),
                      people,
                      capCount,
                      std::move(collaborationID),
                      std::move(org)};
}

std::optional<SpaceSummary> SpaceSummary::read(JSONValueRef json) {
  auto id = identifierText(json["spaceId"]);
  // "id" is tried only when "spaceId" gives no identifier, so "spaceId" wins when both are there.
  if (!id) id = identifierText(json["id"]);
  if (!id) return std::nullopt;
  auto name = JSONValue::readText(json["name"]);
  if (!name) return std::nullopt;

  std::vector<std::string> members;
  for (const JSONValue& element : reading::items(json["members"], space_reading::listBound)) {
    // An object gives its "name", anything else its own text. Entries without text are skipped:
    // ["Ana", {"name": "Bo"}, {}] gives two members, and peopleCount falls back on that number.
    auto text =
        element.object() ? JSONValue::readText(element["name"]) : JSONValue::readText(element);
    if (text) members.push_back(std::move(*text));
  }
  // The caps entries are only counted here, not kept. A size cannot be negative, so the count
  // always meets make's second precondition.
  return make(std::move(*id), std::move(*name), JSONValue::readText(json["about"]),
              JSONValue::readText(json["runBy"]), std::move(members),
              static_cast<std::int64_t>(reading::items(json["caps"]).size()),
              json["runs"].boolValue(),
              JSONValue::readText(json["role"]), JSONValue::readText(json["origin"]),
              reading::whole(json["people"]), reading::whole(json["capCount"]),
              reading::uuid(json["conversationId"]), RowOrg::read(json["org"]));
}

std::int64_t SpaceSummary::peopleCount() const {
  // A stated 0 counts as stated: people 0 with three members gives 0, while no people gives 3.
  // mayBringIn reads people directly, so it does not use this fallback.
  return people.value_or(static_cast<std::int64_t>(members.size()));
}

}  // namespace velto
