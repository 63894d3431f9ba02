/*
 * Reads two per-project summaries from answers of the same shape and looks projects up in them by
 * key. Both decoders walk the bounded "projects" list through projectItems and take each key
 * through keyOf, but differ in how strict they are about the number beside it. Both lookups share
 * firstOf.
 */
#include "client/projects/weekly_summaries.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/projects/project_keys.h"
#include "client/projects/sessions_page.h"

namespace velto {

namespace {

// The key of a kept element: a non-empty object's "key" that is a project key.
std::optional<std::string> keyOf(const JSONValue& item) {
  if (!reading::isFilledObject(item)) return std::nullopt;
  auto key = reading::string(item["key"]);
  if (!key || !ProjectKey::valid(*key)) return std::nullopt;
  return key;
}

// The span views elements inside `value`, so the answer must outlive the loop over it.
// storedObject comes first because a non-object answer must fail, while a missing list just gives
// no items.
std::span<const JSONValue> projectItems(const JSONValue& value, StoredPath& path) {
  storedObject(value, path);
  return reading::items(value["projects"], static_cast<std::int64_t>(projectListBound));
}

// The decoders keep duplicate keys, so the earliest one wins; the caller gets a copy.
template <typename Project>
std::optional<Project> firstOf(const std::vector<Project>& projects, std::string_view key) {
  const auto found = std::find_if(projects.begin(), projects.end(),
                                  [&](const Project& project) { return project.key == key; });
  if (found == projects.end()) return std::nullopt;
  return *found;
}

}  // namespace

std::optional<SessionsWeek::Project> SessionsWeek::of(std::string_view key) const {
  return firstOf(projects, key);
}

std::optional<TakeawaysBrief::Project> TakeawaysBrief::of(std::string_view key) const {
  return firstOf(projects, key);
}

SessionsWeek StoredCoding<SessionsWeek>::decode(const JSONValue& value, StoredPath& path) {
  SessionsWeek week;
  for (const JSONValue& item : projectItems(value, path)) {
    auto key = keyOf(item);
    const auto sessions = item["sessions"].intValue();
    // A count that is not a whole number drops the project, while -3 is kept as 0.
    if (key && sessions) week.projects.push_back({std::move(*key), std::max<std::int64_t>(*sessions, 0)});
  }
  return week;
}

TakeawaysBrief StoredCoding<TakeawaysBrief>::decode(const JSONValue& value, StoredPath& path) {
  TakeawaysBrief brief;
  for (const JSONValue& item : projectItems(value, path)) {
    auto key = keyOf(item);
    if (!key) continue;
    brief.projects.push_back({std::move(*key), reading::count(item["lines"]),
                              reading::stringOfLength(item["newestOn"], 1, reading::kAnyLength)});
  }
  return brief;
}

}  // namespace velto
