#include "client/projects/takeaways_page.h"

#include <utility>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_instant.h"
#include "client/projects/internal/project_reading.h"
#include "client/projects/sessions_page.h"
#include "contract/check.h"

namespace velto {

namespace {

using projects_internal::flag;
using projects_internal::isFilledObject;
using projects_internal::nonEmptyString;

constexpr std::size_t kLongestViewKey = 512;

// A whole number of 0 or more; none otherwise.
std::optional<std::int64_t> nonNegative(JSONValueRef value) {
  const auto number = value.intValue();
  if (!number || *number < 0) return std::nullopt;
  return number;
}

}  // namespace

bool isTakeawaysView(std::string_view key) {
  return projects_internal::beginsWith(key, takeawaysViewPrefix) &&
         text::characterCount(key) <= kLongestViewKey;
}

std::optional<TakeawayLine> TakeawayLine::read(JSONValueRef json) {
  if (!isFilledObject(json)) return std::nullopt;
  auto viewKey = projects_internal::stringOf(json["viewKey"]);
  if (!viewKey || !isTakeawaysView(*viewKey)) return std::nullopt;
  auto words = projects_internal::stringOf(json["text"]);
  if (!words) return std::nullopt;
  TakeawayLine line;
  line.viewKey = std::move(*viewKey);
  line.text = std::move(*words);
  if (const auto id = json["lineId"].string()) line.lineID = uuidStringOrNil(*id);
  line.lineIndex = json["lineIndex"].intValue();
  line.corrected = flag(json["corrected"]);
  line.outside = flag(json["outside"]);
  line.fromSessionOn = nonEmptyString(json["fromSessionOn"]);
  line.correctedOn = nonEmptyString(json["correctedOn"]);
  line.sources = LineSources::read(json);
  if (const auto change = json["change"].string(); change == "new" || change == "reworded") {
    line.change = std::string(*change);
  }
  (void)VELTO_POST(isTakeawaysView(line.viewKey), "the line's own words, in its view");
  return line;
}

std::string TakeawayLine::id() const {
  if (lineID) return *lineID;
  return viewKey + "#" + (lineIndex ? std::to_string(*lineIndex) : text);
}

std::optional<ProjectSeen> ProjectSeen::read(JSONValueRef json) {
  if (!isFilledObject(json)) return std::nullopt;
  const auto firstLook = json["firstLook"].boolValue();
  const auto newLines = nonNegative(json["new"]);
  const auto reworded = nonNegative(json["reworded"]);
  if (!firstLook || !newLines || !reworded) return std::nullopt;
  ProjectSeen seen;
  seen.firstLook = *firstLook;
  if (const auto at = json["seenAt"].string()) seen.seenAt = VeltoInstant::parse(*at);
  seen.newLines = *firstLook ? 0 : *newLines;
  seen.reworded = *firstLook ? 0 : *reworded;
  seen.bounded = flag(json["bounded"]);
  for (const JSONValue& item :
       JSONValue::readItems(json["views"], static_cast<std::int64_t>(mostViews))) {
    if (!isFilledObject(item)) continue;
    auto viewKey = projects_internal::stringOf(item["viewKey"]);
    const auto version = item["version"].intValue();
    if (viewKey && isTakeawaysView(*viewKey) && version && *version >= 1) {
      seen.views.push_back({std::move(*viewKey), *version});
    }
  }
  (void)VELTO_POST(seen.views.size() <= mostViews, "counts and views in range");
  return seen;
}

TakeawaysPage StoredCoding<TakeawaysPage>::decode(const JSONValue& value, StoredPath& path) {
  if (value.object() == nullptr) stored_form_internal::mismatch(path, "an object", value);
  TakeawaysPage page;
  for (const JSONValue& item :
       JSONValue::readItems(value["lines"], static_cast<std::int64_t>(projectListBound))) {
    if (auto line = TakeawayLine::read(item)) page.lines.push_back(std::move(*line));
  }
  page.cursor =
      projects_internal::stringOfLength(value["cursor"], 1, SessionsPage::longestCursor);
  page.bounded = flag(value["coverage"]["linesBounded"]);
  page.seen = ProjectSeen::read(value["seen"]);
  return page;
}

}  // namespace velto
