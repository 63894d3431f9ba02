// The named sessions, cap asks and recent things of a space's people page, and their
// readers.
#include "client/spaces/space_people_records.h"

#include <utility>

#include "client/core/id_checks.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

using space_reading::cutText;

std::optional<SpaceNamedSession> SpaceNamedSession::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  const auto context = JSONValue::readText(json["contextId"]);
  auto contextID = context ? lowercasedUUID(*context) : std::nullopt;
  if (!contextID) return std::nullopt;
  auto name = cutText(json["name"], 80);
  if (!name) return std::nullopt;
  const auto owner = JSONValue::readText(json["ownerId"]);
  return SpaceNamedSession{std::move(*contextID), std::move(*name), cutText(json["ownerName"], 200),
                           owner ? lowercasedUUID(*owner) : std::nullopt};
}

std::vector<SpaceNamedSession> SpaceNamedSession::readList(JSONValueRef sessions) {
  std::vector<SpaceNamedSession> list;
  for (const JSONValue& element : JSONValue::readItems(sessions, maxRead)) {
    if (auto session = read(element)) list.push_back(std::move(*session));
  }
  space_reading::keepFirstOfEachID(list, [](const SpaceNamedSession& s) { return s.id(); });
  return list;
}

SpaceCapAsks SpaceCapAsks::make(std::string heading, std::vector<Cap> caps, std::string note,
                                std::int64_t waiting, std::optional<std::string> waitingWords) {
  VELTO_PRE(!heading.empty() && !caps.empty() &&
                space_reading::idsAreDistinct(caps, [](const Cap& cap) { return cap.id; }),
            "a heading, and each cap once");
  VELTO_PRE(waiting >= 0 && waitingWords.has_value() == (waiting != 0),
            "words exactly for something waiting");
  return SpaceCapAsks{std::move(heading), std::move(caps), std::move(note), waiting,
                      std::move(waitingWords)};
}

std::optional<SpaceCapAsks> SpaceCapAsks::read(JSONValueRef json) {
  if (!json.object() || !json["caps"].array()) return std::nullopt;
  std::vector<Cap> caps;
  for (const JSONValue& element : JSONValue::readItems(json["caps"], maxCaps)) {
    if (!element.object()) continue;
    auto id = cutText(element["capId"], 40);
    auto title = cutText(element["title"], 200);
    auto line = cutText(element["line"], 600);
    if (id && title && line) caps.push_back(Cap{std::move(*id), std::move(*title), std::move(*line)});
  }
  space_reading::keepFirstOfEachID(caps, [](const Cap& cap) -> const std::string& { return cap.id; });
  if (caps.empty()) return std::nullopt;

  std::int64_t waiting = JSONValue::readInt(json["waiting"]).value_or(0);
  if (waiting < 0 || waiting > maxWaiting) waiting = 0;
  std::optional<std::string> waitingWords;
  if (waiting >= 1) waitingWords = cutText(json["waitingWords"], 200);
  if (!waitingWords) waiting = 0;
  return make(cutText(json["heading"], 200).value_or(std::string(defaultHeading)), std::move(caps),
              cutText(json["note"], 600).value_or(""), waiting, std::move(waitingWords));
}

std::optional<SpaceRecent> SpaceRecent::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = cutText(json["id"], 80);
  auto words = cutText(json["words"], 500);
  const auto at = space_reading::time(json["at"]);
  if (!id || !words || !at) return std::nullopt;
  return SpaceRecent{std::move(*id), std::move(*words), cutText(json["by"], 80), *at};
}

std::optional<std::vector<SpaceRecent>> SpaceRecent::readList(JSONValueRef recent) {
  if (!recent.array()) return std::nullopt;
  std::vector<SpaceRecent> list;
  for (const JSONValue& element : JSONValue::readItems(recent, maxRead)) {
    if (auto thing = read(element)) list.push_back(std::move(*thing));
  }
  space_reading::keepFirstOfEachID(list, [](const SpaceRecent& r) -> const std::string& { return r.id; });
  if (list.size() > maxKept) list.resize(maxKept);
  VELTO_POST(list.size() <= maxKept, "at most four");
  return list;
}

}  // namespace velto
