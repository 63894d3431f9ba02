// SpaceBridges: the project bridges of one shared space (how many of its bursts are filed,
// and for each project it bridges to a weight, a burst count and whether the space names
// it), as a place of the world edition head carries them.
//
// Not the filing reads (world_filing_api.h).
#ifndef VELTO_CLIENT_WORLD_SPACE_BRIDGES_H_
#define VELTO_CLIENT_WORLD_SPACE_BRIDGES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The bridges of a space. A value; equality member by member.
struct SpaceBridges {
  // One project the space bridges to.
  struct Bridge {
    std::string projectID;  // a project place id
    double weight = 0;      // 0 to 1
    std::int64_t bursts = 0;
    bool named = false;

    friend bool operator==(const Bridge&, const Bridge&) = default;
  };

  // The most bridges read.
  static constexpr std::int64_t maxProjects = 100;

  std::int64_t filed = 0;
  std::vector<Bridge> projects;
  double noProject = 0;  // the weight of filing under no project, 0 to 1

  // The bridges of a JSON object, read leniently: "filed" as a count; the first 100
  // "projects" entries that have a project id (the "project:" prefix put in front when
  // missing) and a finite "weight" from 0 to 1.000001 (kept at most 1); "noProject"."weight"
  // the same way, else 0. Throws VeltoError unreadable naming "bridges" when `value` is not
  // an object; UnexpectedFailure when the postcondition "a bounded list" fails.
  [[nodiscard]] static SpaceBridges read(const JSONValue& value);

  friend bool operator==(const SpaceBridges&, const SpaceBridges&) = default;
};

// Decoded by SpaceBridges::read; never encoded.
template <>
struct StoredCoding<SpaceBridges> {
  static SpaceBridges decode(const JSONValue& value, StoredPath&) {
    return SpaceBridges::read(value);
  }
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_SPACE_BRIDGES_H_
