// The space management list: filter, rows and page.
#include "client/spaces/space_management.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Builds the filter for the management list and reads the page that comes back. make tidies the
// query and json writes the set parts for the request; SpaceManagementPage::read then checks the
// answer's form and reads each row, cap and tag with its own reader. A record that lacks a
// required part is left out, while a page of the wrong form gives none. The query is cut to 200
// characters before it is trimmed, so leading spaces count towards the 200.
SpaceManagementFilter SpaceManagementFilter::make(std::optional<std::string> query,
                                                  std::optional<std::string> tag,
                                                  std::optional<std::string> capID,
                                                  std::optional<std::string> cursor) {
  std::optional<std::string> cut;
  if (query) cut = nonEmptyTrimmed(text::prefixCharacters(*query, 200));
  return SpaceManagementFilter{std::move(cut), std::move(tag), std::move(capID), std::move(cursor)};
}

// Unset parts are left out, so a filter with nothing set gives an empty object.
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
  // Reached only by a value outside the four sections, such as one cast from a number; the title
  // is then empty. With no default case, a compiler can warn when a section is added but not named
  // here.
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
  // The section must be a JSON string that names a known section. A row with an unknown one is
  // dropped, since there is no heading to show it under.
  const auto sectionText = json["section"].string();
  const auto section =
      sectionText ? fromRawValue<SpaceManagementSection>(*sectionText) : std::nullopt;
  if (!id || !name || !section) return std::nullopt;

  ManagedSpace row;
  row.id = std::move(*id);
  row.name = std::move(*name);
  row.section = *section;
  row.group = SpaceManagementCap::read(json["group"]);
  row.lastAt = reading::time(json["lastAt"]);
  row.archivedAt = reading::time(json["archivedAt"]);
  row.archiveVersion = JSONValue::readText(json["archiveVersion"]);
  row.waiting = reading::count(json["waiting"]);
  row.manageWaiting = reading::count(json["manageWaiting"]);
  row.people = reading::count(json["people"]);
  row.discussions = reading::count(json["discussions"]);
  row.capCount = reading::count(json["capCount"]);
  // Both an admin role and a true "runs" are needed for the person's own wording. An admin with
  // "runs" false falls through to the name in "runBy", and without that name `standing` keeps its
  // default.
  if (json["role"].string() == std::optional<std::string_view>("admin") &&
      reading::flag(json["runs"])) {
    row.standing = std::string(space_words::youRunIt);
  } else if (auto runBy = JSONValue::readText(json["runBy"])) {
    row.standing = std::string(space_words::runBy) + *runBy;
  }
  row.mayOpen = reading::flag(json["mayOpen"]);
  // Inviting and archiving depend on opening: when "mayOpen" is not true, both are left at their
  // defaults, whatever the answer says about them.
  if (row.mayOpen) {
    row.mayInvite = reading::flag(json["mayInvite"]);
    auto target = identifierText(json["archiveTarget"]["spaceId"]);
    // An archive target longer than 40 characters is ignored without dropping the row, so the row
    // still shows but offers no space to archive.
    if (target && text::characterCount(*target) <= 40) row.archiveSpaceID = std::move(target);
  }
  row.org = RowOrg::read(json["org"]);
  return row;
}

std::optional<SpaceManagementPage> SpaceManagementPage::read(JSONValueRef json) {
  const auto schema = json["schema"];
  // The order matters: the number is read only after it is known to be there. Any schema other
  // than 1 gives none, so a changed format is not half read.
  if (!json.object() || !schema.number() || *schema.number() != 1 || !json["spaces"].array()) {
    return std::nullopt;
  }
  SpaceManagementPage page;
  page.rows = reading::records(json["spaces"], space_reading::listBound, &ManagedSpace::read);
  const auto rowID = [](const ManagedSpace& row) -> const std::string& { return row.id; };
  // Only the rows are thinned to the first of each id; caps and tags stay as their readers give
  // them.
  space_reading::keepFirstOfEachID(page.rows, rowID);
  page.next = JSONValue::readText(json["next"]);
  page.caps = reading::records(json["caps"], space_reading::listBound, &SpaceManagementCap::read);
  page.tags = reading::records(json["tags"], space_reading::listBound, &SpaceTagChip::read);
  VELTO_POST(space_reading::idsAreDistinct(page.rows, rowID), "each Space appears once");
  return page;
}

}  // namespace velto
