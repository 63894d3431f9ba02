// The named sessions, cap asks and recent things of a space's people page, and their
// readers.
#include "client/spaces/space_people_records.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// The readers turn members of the people page's answer into values and give none when a required
// part does not read. Overlong text is cut, not refused, and an unreadable list element is skipped
// without losing the rest of the list. Lists are bounded first, then cleared of repeated ids.
// SpaceCapAsks::read also settles the waiting count against its words before it calls make, so
// that make's preconditions hold.
std::optional<SpaceNamedSession> SpaceNamedSession::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto contextID = reading::uuid(json["contextId"]);
  if (!contextID) return std::nullopt;
  auto name = reading::cutDisplayText(json["name"], 80);
  if (!name) return std::nullopt;
  return SpaceNamedSession{std::move(*contextID), std::move(*name),
                           reading::cutDisplayText(json["ownerName"], 200),
                           reading::uuid(json["ownerId"])};
}

// The bound counts elements sent, not sessions kept: of 60 elements the last 10 are not looked at,
// even when some of the first 50 were unreadable or repeated.
std::vector<SpaceNamedSession> SpaceNamedSession::readList(JSONValueRef sessions) {
  auto list = reading::records(sessions, maxRead, &SpaceNamedSession::read);
  space_reading::keepFirstOfEachID(list, [](const SpaceNamedSession& s) { return s.id(); });
  return list;
}

SpaceCapAsks SpaceCapAsks::make(std::string heading, std::vector<Cap> caps, std::string note,
                                std::int64_t waiting, std::optional<std::string> waitingWords) {
  // Both checks stand before the return because the moves there empty the heading, caps and words.
  VELTO_PRE(!heading.empty() && !caps.empty() &&
                space_reading::idsAreDistinct(caps, [](const Cap& cap) { return cap.id; }),
            "a heading, and each cap once");
  // The comparison works in both directions: 3 waiting without words breaks it, and so does 0
  // waiting with words.
  VELTO_PRE(waiting >= 0 && waitingWords.has_value() == (waiting != 0),
            "words exactly for something waiting");
  return SpaceCapAsks{std::move(heading), std::move(caps), std::move(note), waiting,
                      std::move(waitingWords)};
}

std::optional<SpaceCapAsks> SpaceCapAsks::read(JSONValueRef json) {
  if (!json.object() || !json["caps"].array()) return std::nullopt;
  std::vector<Cap> caps;
  for (const JSONValue& element : reading::items(json["caps"], maxCaps)) {
    // A bad element costs only itself; the caps around it are still read.
    if (!element.object()) continue;
    auto id = reading::cutDisplayText(element["capId"], 40);
    auto title = reading::cutDisplayText(element["title"], 200);
    auto line = reading::cutDisplayText(element["line"], 600);
    if (id && title && line) caps.push_back(Cap{std::move(*id), std::move(*title), std::move(*line)});
  }
  // Ids are compared after the cut to 40 characters, so two longer ids that are cut to the same
  // text count as one cap and the first stays.
  space_reading::keepFirstOfEachID(caps, [](const Cap& cap) -> const std::string& { return cap.id; });
  // Elements may all have been dropped above, and make requires at least one cap.
  if (caps.empty()) return std::nullopt;

  std::int64_t waiting = reading::countOrDigits(json["waiting"]);
  // A count over the limit is dropped, not lowered to it: 10,000 stays 10,000, but 10,001 becomes
  // 0 and its words are then not read.
  if (waiting > maxWaiting) waiting = 0;
  std::optional<std::string> waitingWords;
  if (waiting >= 1) waitingWords = reading::cutDisplayText(json["waitingWords"], 200);
  // A count without words cannot be shown, so 3 waiting with no "waitingWords" becomes 0, which
  // keeps count and words in step for make.
  if (!waitingWords) waiting = 0;
  return make(reading::cutDisplayText(json["heading"], 200).value_or(std::string(defaultHeading)),
              std::move(caps), reading::cutDisplayText(json["note"], 600).value_or(""), waiting,
              std::move(waitingWords));
}

std::optional<SpaceRecent> SpaceRecent::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = reading::cutDisplayText(json["id"], 80);
  auto words = reading::cutDisplayText(json["words"], 500);
  const auto at = reading::time(json["at"]);
  if (!id || !words || !at) return std::nullopt;
  return SpaceRecent{std::move(*id), std::move(*words), reading::cutDisplayText(json["by"], 80),
                     *at};
}

// None and an empty list differ: an array in which nothing reads gives an empty list, anything but
// an array gives none.
std::optional<std::vector<SpaceRecent>> SpaceRecent::readList(JSONValueRef recent) {
  if (!recent.array()) return std::nullopt;
  auto list = reading::records(recent, maxRead, &SpaceRecent::read);
  space_reading::keepFirstOfEachID(list, [](const SpaceRecent& r) -> const std::string& { return r.id; });
  // Cutting comes last so that repeats do not use up places: six readable things, two of them
  // sharing an id, leave five, and the first four are kept.
  if (list.size() > maxKept) list.resize(maxKept);
  VELTO_POST(list.size() <= maxKept, "at most four");
  return list;
}

}  // namespace velto
