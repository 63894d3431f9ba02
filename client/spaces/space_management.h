// The space management list: the filter that asks for one page (SpaceManagementFilter), the
// sections, the caps that group spaces, one row (ManagedSpace) and the page with its reader.
// The call is SpacesAPI::management.
//
// Not for the person's plain list of spaces (space_summary.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_MANAGEMENT_H_
#define VELTO_CLIENT_SPACES_SPACE_MANAGEMENT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/account/row_org.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/spaces/space_tag_chip.h"
#include "contract/raw_value.h"

namespace velto {

// Which page of the management list to ask for. A value; equality and hashing member by
// member.
struct SpaceManagementFilter {
  // Search words: at most 200 characters, trimmed, never empty.
  std::optional<std::string> query;
  // A tag to narrow the list to.
  std::optional<std::string> tag;
  // A cap to narrow the list to; "capId" on the wire.
  std::optional<std::string> capID;
  // The page to fetch: the `next` of the previous page.
  std::optional<std::string> cursor;

  // A filter whose query is cut to its first 200 characters and then trimmed of white space
  // and newlines (none when nothing is left); the other three are kept unchanged.
  [[nodiscard]] static SpaceManagementFilter make(std::optional<std::string> query,
                                                  std::optional<std::string> tag,
                                                  std::optional<std::string> capID,
                                                  std::optional<std::string> cursor);

  // The object sent as the filter: "query", "tag", "capId", "cursor", each only when set.
  [[nodiscard]] JSONValue json() const;

  friend bool operator==(const SpaceManagementFilter&, const SpaceManagementFilter&) = default;
};

// The section a managed space is listed under.
enum class SpaceManagementSection { contacts, other, guests, archived };

template <>
struct RawValues<SpaceManagementSection> {
  static constexpr std::array values{RawCase{SpaceManagementSection::contacts, "contacts"},
                                     RawCase{SpaceManagementSection::other, "other"},
                                     RawCase{SpaceManagementSection::guests, "guests"},
                                     RawCase{SpaceManagementSection::archived, "archived"}};
};

// The display title of a section: "With contacts", "Other spaces", "Guest spaces",
// "Archived".
[[nodiscard]] std::string_view title(SpaceManagementSection section);

// A cap that groups spaces in the list. A value; identified by `id`.
struct SpaceManagementCap {
  std::string id;
  std::string title;

  // A JSON object whose "id" reads as an identifier and whose "title" reads as text; none
  // otherwise.
  [[nodiscard]] static std::optional<SpaceManagementCap> read(JSONValueRef json);

  friend bool operator==(const SpaceManagementCap&, const SpaceManagementCap&) = default;
};

// One row of the management list. A value; equality member by member; identified by `id`.
struct ManagedSpace {
  std::string id;
  std::string name;
  SpaceManagementSection section = SpaceManagementSection::other;
  std::optional<SpaceManagementCap> group;
  std::optional<Date> lastAt;
  std::optional<Date> archivedAt;
  std::optional<std::string> archiveVersion;
  std::int64_t waiting = 0;
  std::int64_t manageWaiting = 0;
  std::int64_t people = 0;
  std::int64_t discussions = 0;
  std::int64_t capCount = 0;
  // "you run it", "run by <name>", or none.
  std::optional<std::string> standing;
  bool mayOpen = false;
  // Only ever true when `mayOpen`.
  bool mayInvite = false;
  // The space to archive into, an identifier of at most 40 characters; only when `mayOpen`.
  std::optional<std::string> archiveSpaceID;
  std::optional<RowOrg> org;

  // One row: "spaceId" (identifier), "name" (text) and "section" (a raw value, exact) are
  // required; counts are whole JSON numbers (others and negatives 0).
  [[nodiscard]] static std::optional<ManagedSpace> read(JSONValueRef json);

  friend bool operator==(const ManagedSpace&, const ManagedSpace&) = default;
};

// One page of the management list. A value; equality member by member.
struct SpaceManagementPage {
  // The rows, each id once, in the server's order.
  std::vector<ManagedSpace> rows;
  // The cursor of the following page; none on the last page.
  std::optional<std::string> next;
  // The caps that group spaces, not de-duplicated.
  std::vector<SpaceManagementCap> caps;
  // The tag chips.
  std::vector<SpaceTagChip> tags;

  // The whole answer of a management query; none unless it is an object whose "schema" is
  // the JSON number 1 and whose "spaces" is an array. Never throws.
  [[nodiscard]] static std::optional<SpaceManagementPage> read(JSONValueRef json);

  friend bool operator==(const SpaceManagementPage&, const SpaceManagementPage&) = default;
};

}  // namespace velto

// Hashes a filter member by member, so equal filters hash alike.
template <>
struct std::hash<velto::SpaceManagementFilter> {
  std::size_t operator()(const velto::SpaceManagementFilter& filter) const noexcept {
    std::size_t hash = 0;
    for (const auto* member : {&filter.query, &filter.tag, &filter.capID, &filter.cursor}) {
      hash = hash * 31 + std::hash<std::optional<std::string>>{}(*member);
    }
    return hash;
  }
};

#endif  // VELTO_CLIENT_SPACES_SPACE_MANAGEMENT_H_
