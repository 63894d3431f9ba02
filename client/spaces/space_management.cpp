// The space management list: filter, rows and page.
#include "client/spaces/space_management.h"

#include <utility>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

// The count rule of the list: a whole JSON number, 0 for anything else or a negative one.
std::int64_t wholeCount(JSONValueRef json) { return space_reading::whole(json).value_or(0); }

}  // namespace

SpaceManagementFilter SpaceManagementFilter::make(std::optional<std::string> query,
                                                  std::optional<std::string> tag,
                                                  std::optional<std::string> capID,
                                                  std::optional<std::string> cursor) {
  std::optional<std::string> cut;
  if (query) cut = nonEmptyTrimmed(text::prefixCharacters(*query, 200));
  return SpaceManagementFilter{std::move(cut), std::move(tag), std::move(capID), std::move(cursor)};
}

JSONValue SpaceManagementFilter::json() const {
  JSONValue::Object object;
  if (query) object.insertOrAssign("query", *query);
  if (tag) object.insertOrAssign("tag", *tag);
  if (capID) object.insertOrAssign("capId", *capID);
  if (cursor) object.insertOrAssign("cursor", *cursor);
  return object;
}

std::string_view title(SpaceManagementSection section) {
  switch (section) {
    case SpaceManagementSection::contacts:
      return "With contacts";
    case SpaceManagementSection::other:
      return "Other spaces";
    case SpaceManagementSection::guests:
      return "Guest spaces";
    case SpaceManagementSection::archived:
      return "Archived";
  }
  return {};
}

std::optional<SpaceManagementCap> SpaceManagementCap::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = identifierText(json["id"]);
  auto name = JSONValue::readText(json["title"]);
  if (!id || !name) return std::nullopt;
  return SpaceManagementCap{std::move(*id), std::move(*name)};
}

std::optional<ManagedSpace> ManagedSpace::read(JSONValueRef json) {
  auto id = identifierText(json["spaceId"]);
  auto name = JSONValue::readText(json["name"]);
  const auto sectionText = json["section"].string();
  const auto section =
      sectionText ? fromRawValue<SpaceManagementSection>(*sectionText) : std::nullopt;
  if (!id || !name || !section) return std::nullopt;

  ManagedSpace row;
  row.id = std::move(*id);
  row.name = std::move(*name);
  row.section = *section;
  row.group = SpaceManagementCap::read(json["group"]);
  row.lastAt = space_reading::time(json["lastAt"]);
  row.archivedAt = space_reading::time(json["archivedAt"]);
  row.archiveVersion = JSONValue::readText(json["archiveVersion"]);
  row.waiting = wholeCount(json["waiting"]);
  row.manageWaiting = wholeCount(json["manageWaiting"]);
  row.people = wholeCount(json["people"]);
  row.discussions = wholeCount(json["discussions"]);
  row.capCount = wholeCount(json["capCount"]);
  if (json["role"].string() == std::optional<std::string_view>("admin") &&
      json["runs"].boolValue() == true) {
    row.standing = std::string(space_words::youRunIt);
  } else if (auto runBy = JSONValue::readText(json["runBy"])) {
    row.standing = std::string(space_words::runBy) + *runBy;
  }
  row.mayOpen = space_reading::flag(json["mayOpen"]);
  if (row.mayOpen) {
    row.mayInvite = space_reading::flag(json["mayInvite"]);
    auto target = identifierText(json["archiveTarget"]["spaceId"]);
    if (target && text::characterCount(*target) <= 40) row.archiveSpaceID = std::move(target);
  }
  row.org = RowOrg::read(json["org"]);
  return row;
}

std::optional<SpaceManagementPage> SpaceManagementPage::read(JSONValueRef json) {
  const auto schema = json["schema"];
  if (!json.object() || !schema.number() || *schema.number() != 1 || !json["spaces"].array()) {
    return std::nullopt;
  }
  SpaceManagementPage page;
  for (const JSONValue& element : space_reading::items(json["spaces"])) {
    if (auto row = ManagedSpace::read(element)) page.rows.push_back(std::move(*row));
  }
  const auto rowID = [](const ManagedSpace& row) -> const std::string& { return row.id; };
  space_reading::keepFirstOfEachID(page.rows, rowID);
  page.next = JSONValue::readText(json["next"]);
  for (const JSONValue& element : space_reading::items(json["caps"])) {
    if (auto cap = SpaceManagementCap::read(element)) page.caps.push_back(std::move(*cap));
  }
  for (const JSONValue& element : space_reading::items(json["tags"])) {
    if (auto chip = SpaceTagChip::read(element)) page.tags.push_back(std::move(*chip));
  }
  VELTO_POST(space_reading::idsAreDistinct(page.rows, rowID), "each Space appears once");
  return page;
}

}  // namespace velto
