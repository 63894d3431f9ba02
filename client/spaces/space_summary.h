// SpaceSummary: one space in the person's list of spaces (velto_spaces), with its reader and
// the values a list row derives from it.
//
// Not for the whole detail of one space (space_detail.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_SUMMARY_H_
#define VELTO_CLIENT_SPACES_SPACE_SUMMARY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/account/row_org.h"
#include "client/core/json_value.h"

namespace velto {

// One space of the person's list. A value; equality member by member; identified by `id`;
// safe to share between threads.
struct SpaceSummary {
  // The space's id: an identifier (SpacesAPI::isID).
  std::string id;
  // The space's name; never empty.
  std::string name;
  // What the space is for.
  std::optional<std::string> about;
  // Who runs the space, as text to show.
  std::optional<std::string> runBy;
  // Member names in the server's order, repeats kept.
  std::vector<std::string> members;
  // How many entries the answer's caps list has; never negative.
  std::int64_t caps = 0;
  // The server's flag that the person runs the space.
  std::optional<bool> runs;
  // The person's role in the space.
  std::optional<std::string> role;
  // How the space came to be ("made", ...).
  std::optional<std::string> origin;
  // The number of people, when the server states it.
  std::optional<std::int64_t> people;
  // The number of caps, when the server states it.
  std::optional<std::int64_t> capCount;
  // The lowercased UUID of the space's conversation.
  std::optional<std::string> collaborationID;
  // The org badge of the row.
  std::optional<RowOrg> org;

  // A summary from its values unchanged. Preconditions "a space has an id and a name" and
  // "a count of caps" (`caps` not negative) are reported when broken; the value is built all
  // the same.
  [[nodiscard]] static SpaceSummary make(
      std::string id, std::string name, std::optional<std::string> about,
      std::optional<std::string> runBy, std::vector<std::string> members, std::int64_t caps,
      std::optional<bool> runs, std::optional<std::string> role, std::optional<std::string> origin,
      std::optional<std::int64_t> people, std::optional<std::int64_t> capCount,
      std::optional<std::string> collaborationID, std::optional<RowOrg> org);

  // One element of the list answer: the identifier of "spaceId", else of "id", and the text
  // of "name" are required (none without them). Members are strings, whole numbers or
  // objects with a "name"; "people" and "capCount" are whole numbers (negative ones count as
  // absent); "conversationId" is kept only as a UUID, lowercased.
  [[nodiscard]] static std::optional<SpaceSummary> read(JSONValueRef json);

  // `people` when stated, else the number of members.
  [[nodiscard]] std::int64_t peopleCount() const;
  // `capCount` when stated, else `caps`.
  [[nodiscard]] std::int64_t capsCount() const { return capCount.value_or(caps); }
  // `runs` is true and `role` is "admin".
  [[nodiscard]] bool youRunIt() const { return runs == true && role == "admin"; }
  // Exactly one person is stated, `role` is "admin" and `origin` is "made".
  [[nodiscard]] bool mayBringIn() const {
    return people == 1 && role == "admin" && origin == "made";
  }

  friend bool operator==(const SpaceSummary&, const SpaceSummary&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_SUMMARY_H_
