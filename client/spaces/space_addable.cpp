// What can be brought into a space, and its readers.
#include "client/spaces/space_addable.h"

#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Reads what can be brought into a space, from single caps up to the whole answer.
// SpaceAddable::read() walks the groups in order, reads each cap, drops repeats and unusable
// groups, and hands the rest to the make() functions, whose preconditions its own checks have
// already met. A cap without an id is skipped and does not spoil its group.
std::optional<SpaceAddableCap> SpaceAddableCap::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = JSONValue::readText(json["capId"]);
  if (!id) return std::nullopt;
  auto title = JSONValue::readText(json["title"]);
  return SpaceAddableCap{
      .id = std::move(*id),
      .title = title ? std::move(*title) : std::string(space_words::untitledCap),
      .summary = JSONValue::readText(json["summary"]).value_or(""),
      .label = JSONValue::readText(json["label"]).value_or(""),
      .neverExpires = reading::flag(json["neverExpires"]),
      .waiting = reading::flag(json["waiting"]),
      .spaces = reading::displayTexts(json["spaces"], space_reading::listBound),
  };
}

SpaceAddableGroup SpaceAddableGroup::make(std::string kind, std::optional<std::string> spaceID,
                                          std::string title, std::vector<SpaceAddableCap> caps) {
  VELTO_PRE(!title.empty() && !caps.empty(), "a group has a title and a cap");
  return SpaceAddableGroup{std::move(kind), std::move(spaceID), std::move(title), std::move(caps)};
}

SpaceAddable SpaceAddable::make(std::vector<SpaceAddableGroup> groups, bool here, bool atOnce) {
  // Two groups clash when both kind and space match, since id() is built from those two.
  VELTO_PRE(space_reading::idsAreDistinct(groups, [](const SpaceAddableGroup& g) { return g.id(); }),
            "each group once");
  return SpaceAddable{std::move(groups), here, atOnce};
}

std::optional<SpaceAddable> SpaceAddable::read(JSONValueRef answer) {
  // A missing list gives none, but an empty one gives a value with no groups.
  if (!answer["groups"].array()) return std::nullopt;
  // Both sets span the whole answer.
  std::unordered_set<std::string> capIDs;
  std::unordered_set<std::string> groupIDs;
  std::vector<SpaceAddableGroup> groups;
  for (const JSONValue& element :
       reading::items(answer["groups"], space_reading::listBound)) {
    std::vector<SpaceAddableCap> caps;
    for (const JSONValue& capElement :
         reading::items(element["caps"], space_reading::listBound)) {
      auto cap = SpaceAddableCap::read(capElement);
      // The set takes its copy of the id before the cap is moved away. Its `second` is false for
      // an id seen before, which drops the repeat.
      if (cap && capIDs.insert(cap->id).second) caps.push_back(std::move(*cap));
    }
    auto title = JSONValue::readText(element["title"]);
    // Checked after the caps are read, so their ids stay taken. If an untitled group lists c1 and
    // the next group lists only c1, the second ends up without caps and is dropped too.
    if (!title || caps.empty()) continue;
    auto group = SpaceAddableGroup::make(JSONValue::readText(element["kind"]).value_or(""),
                                         JSONValue::readText(element["spaceId"]),
                                         std::move(*title), std::move(caps));
    // A repeated group is dropped whole; its caps are not merged into the first one.
    if (groupIDs.insert(group.id()).second) groups.push_back(std::move(group));
  }
  return make(std::move(groups), reading::flag(answer["here"]), reading::flag(answer["atOnce"]));
}

}  // namespace velto
