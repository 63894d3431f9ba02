/*
 * Reads a page of takeaway lines together with what the person has already seen of them. The page
 * decoder hands each item to the line reader and the "seen" record to its own reader; both return
 * none for input they cannot use. A bad line is therefore dropped and a bad record left out,
 * without failing the page. Lines and seen views must both pass the same view key test.
 */
#include "client/projects/takeaways_page.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_instant.h"
#include "client/projects/sessions_page.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestViewKey = 512;

}  // namespace

// The prefix counts towards the 512 characters.
bool isTakeawaysView(std::string_view key) {
  return key.starts_with(takeawaysViewPrefix) &&
         text::characterCount(key) <= kLongestViewKey;
}

std::optional<TakeawayLine> TakeawayLine::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto viewKey = reading::string(json["viewKey"]);
  if (!viewKey || !isTakeawaysView(*viewKey)) return std::nullopt;
  auto words = reading::string(json["text"]);
  if (!words) return std::nullopt;
  TakeawayLine line;
  line.viewKey = std::move(*viewKey);
  line.text = std::move(*words);
  line.lineID = reading::uuidAsSent(json["lineId"]);
  line.lineIndex = json["lineIndex"].intValue();
  line.corrected = reading::flag(json["corrected"]);
  line.outside = reading::flag(json["outside"]);
  line.fromSessionOn = reading::stringOfLength(json["fromSessionOn"], 1, reading::kAnyLength);
  line.correctedOn = reading::stringOfLength(json["correctedOn"], 1, reading::kAnyLength);
  line.sources = LineSources::read(json);
  if (const auto change = json["change"].string(); change == "new" || change == "reworded") {
    line.change = std::string(*change);
  }
  (void)VELTO_POST(isTakeawaysView(line.viewKey), "the line's own words, in its view");
  return line;
}

std::string TakeawayLine::id() const {
  if (lineID) return *lineID;
  // Without a line id, the view key is joined to the index, so index 3 in view K gives "K#3".
  // Without an index the text stands in, and two lines with the same words in one view then share
  // an id.
  return viewKey + "#" + (lineIndex ? std::to_string(*lineIndex) : text);
}

std::optional<ProjectSeen> ProjectSeen::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  const auto firstLook = json["firstLook"].boolValue();
  const auto newLines = reading::whole(json["new"]);
  const auto reworded = reading::whole(json["reworded"]);
  // Both counts must be readable even on a first look, where their values are not used.
  if (!firstLook || !newLines || !reworded) return std::nullopt;
  ProjectSeen seen;
  seen.firstLook = *firstLook;
  if (const auto at = json["seenAt"].string()) seen.seenAt = VeltoInstant::parse(*at);
  // On a first look the counts are forced to 0, so a sent "new" of 4 is stored as 0.
  seen.newLines = *firstLook ? 0 : *newLines;
  seen.reworded = *firstLook ? 0 : *reworded;
  seen.bounded = reading::flag(json["bounded"]);
  // The bound applies before unusable items are skipped, so those use up places and fewer views
  // may be kept.
  for (const JSONValue& item :
       reading::items(json["views"], static_cast<std::int64_t>(mostViews))) {
    if (!reading::isFilledObject(item)) continue;
    auto viewKey = reading::string(item["viewKey"]);
    const auto version = item["version"].intValue();
    if (viewKey && isTakeawaysView(*viewKey) && version && *version >= 1) {
      seen.views.push_back({std::move(*viewKey), *version});
    }
  }
  (void)VELTO_POST(seen.views.size() <= mostViews, "counts and views in range");
  return seen;
}

TakeawaysPage StoredCoding<TakeawaysPage>::decode(const JSONValue& value, StoredPath& path) {
  storedObject(value, path);
  TakeawaysPage page;
  for (const JSONValue& item :
       reading::items(value["lines"], static_cast<std::int64_t>(projectListBound))) {
    if (auto line = TakeawayLine::read(item)) page.lines.push_back(std::move(*line));
  }
  // A cursor that is empty or too long is read as none.
  page.cursor = reading::stringOfLength(value["cursor"], 1, SessionsPage::longestCursor);
  page.bounded = reading::flag(value["coverage"]["linesBounded"]);
  page.seen = ProjectSeen::read(value["seen"]);
  return page;
}

}  // namespace velto
