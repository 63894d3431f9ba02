// The person's memory in a space, and an agent's ask for memory.
#include "client/spaces/space_memory.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"

namespace velto {

// Turns server answers about memory in a space into values. A missing member reads as absent, so a
// sparse answer gives defaults. SpaceMemoryAsk::read builds up to three scopes through Scope::read
// and gives no ask when a required text is missing.
SpaceMemory SpaceMemory::read(JSONValueRef answer) {
  const JSONValueRef memory = answer["memory"];
  SpaceMemory result;
  result.inSpace = memory.object() && memory["capId"].has_value() &&
                   memory["state"].string() != std::optional<std::string_view>("revoked");
  result.label = JSONValue::readText(memory["label"]);
  for (const JSONValue& person : reading::items(answer["people"], space_reading::listBound)) {
    // The person's own entry is skipped because others holds other people. A missing "inMemory"
    // flag leaves an entry out, while a missing "you" flag keeps it in.
    if (!reading::flag(person["inMemory"]) || reading::flag(person["you"])) continue;
    if (auto name = JSONValue::readText(person["name"])) result.others.push_back(std::move(*name));
  }
  return result;
}

SpaceMemoryAsk::Scope SpaceMemoryAsk::Scope::read(JSONValueRef json) {
  Scope scope;
  for (const auto& member : reading::members(json)) {
    const std::string_view key = member.key();
    // The key is tested before its value is read, so an unlisted kind never becomes a list,
    // whatever it holds.
    if (std::find(std::begin(notListed), std::end(notListed), key) != std::end(notListed)) {
      continue;
    }
    std::vector<std::string> items =
        reading::displayTexts(member.value(), space_reading::listBound);
    // This keeps the rule that a list read from an answer has items, which isEmpty() relies on to
    // mean there is nothing to show.
    if (!items.empty()) scope.lists.push_back(List{std::string(key), std::move(items)});
  }
  // Ascending by the keys' bytes, which is the order of their Unicode scalars.
  std::stable_sort(scope.lists.begin(), scope.lists.end(),
                   [](const List& a, const List& b) { return a.name < b.name; });
  return scope;
}

std::optional<SpaceMemoryAsk> SpaceMemoryAsk::read(JSONValueRef json) {
  auto id = JSONValue::readText(json["id"]);
  auto spaceID = JSONValue::readText(json["spaceId"]);
  auto status = JSONValue::readText(json["status"]);
  // All three are tested before any is moved from, so the dereferences below need no further
  // check.
  if (!id || !spaceID || !status) return std::nullopt;
  const JSONValueRef review = json["review"];
  const bool requiresWebReview = (review.has_value() && !review.isNull()) ||
                                 json["scope"]["projectContexts"].has_value();
  std::optional<Scope> current;
  // None and an empty scope stay distinct: {"current": {}} gives a scope without lists, null gives
  // none.
  if (json["current"].has_value() && !json["current"].isNull()) current = Scope::read(json["current"]);
  auto spaceName = JSONValue::readText(json["spaceName"]);
  auto agentName = JSONValue::readText(json["agentName"]);
  return SpaceMemoryAsk{
      .id = std::move(*id),
      .spaceID = std::move(*spaceID),
      .spaceName = spaceName ? std::move(*spaceName) : std::string(unnamedSpace),
      .agentName = agentName ? std::move(*agentName) : std::string(unnamedAgent),
      .requiresWebReview = requiresWebReview,
      .scope = Scope::read(json["scope"]),
      .current = std::move(current),
      .adds = Scope::read(json["adds"]),
      .status = std::move(*status),
      .lapsed = reading::flag(json["lapsed"]),
      .askedAt = reading::time(json["askedAt"]),
  };
}

}  // namespace velto
