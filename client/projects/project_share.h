// Sharing a tracked project into a space: the spaces a project may go into
// (ProjectShareSpace, with a line about who is in each) and the review of what would be
// shared (ProjectShareReview), which the person allows or denies. The operations that carry
// the flow are members of SpacesAPI (client/spaces/spaces_api.h), defined in
// project_sharing.cpp beside this header.
//
// Not the projects already shared in a space (space_project.h).
#ifndef VELTO_CLIENT_PROJECTS_PROJECT_SHARE_H_
#define VELTO_CLIENT_PROJECTS_PROJECT_SHARE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// The rule phrase of a space's shape, which the space summaries state too.
[[nodiscard]] constexpr std::string_view spaceShapeText() { return "a space has an id and a name"; }

// One space offered for a share, identified by `id`. A value compared field by field.
struct ProjectShareSpace {
  // The most names kept.
  static constexpr std::size_t mostPeople = 50;

  // SpacesAPI::isID.
  std::string id;
  // Not empty.
  std::string name;
  // Display names of members, at most 50, in answer order.
  std::vector<std::string> people;
  // How many people are in the space: at least 1 and at least the number of names.
  std::int64_t count = 1;

  // A choice from its values unchanged. Preconditions, reported only: "a space has an id and
  // a name", "as many people as it names, and at least one".
  [[nodiscard]] static ProjectShareSpace make(std::string id, std::string name,
                                              std::vector<std::string> people, std::int64_t count);

  // The choice for a space the person has just made: nobody named, a count of 1.
  [[nodiscard]] static ProjectShareSpace made(std::string id, std::string name);

  // One element of a velto_spaces answer as a choice, or none: a space summary with a role,
  // made by the person or of no stated origin, and an id not yet in `seen` (which it joins).
  // Names are trimmed, cut to 50 and lose a trailing " (organisation)".
  [[nodiscard]] static std::optional<ProjectShareSpace> read(JSONValueRef json,
                                                             std::set<std::string>& seen);

  // Who is in the space, for its row: up to three names joined with ", " and " and N more"
  // for the rest; "Just you" for one unnamed person; else "N people".
  [[nodiscard]] std::string line() const;

  friend bool operator==(const ProjectShareSpace&, const ProjectShareSpace&) = default;
};

// What a share would put into the space, as the exact review shown to the person. A value
// compared field by field.
struct ProjectShareReview {
  // The most repositories and accounts kept.
  static constexpr std::size_t mostListed = 50;
  // The version of the review Core names in its hash.
  static constexpr std::int64_t reviewVersion = 2;

  // The approval request that names the review: SpacesAPI::isID, at most 40 characters.
  std::string requestID;
  // 64 lower-case hexadecimal characters.
  std::string hash;
  // 1 to 200 characters.
  std::string projectName;
  // Distinct, sorted ascending, at most 50.
  std::vector<std::string> repositories;
  // Distinct, sorted ascending, at most 50.
  std::vector<std::string> accounts;
  // How many local folders would be shared.
  std::int64_t folders = 0;
  // Whether the project's overview is kept maintained in the space.
  bool maintained = false;

  // A review from its values unchanged. Preconditions, reported only: "a review is named by
  // its request", "the review's hash", "the project is named", "bounded lists".
  [[nodiscard]] static ProjectShareReview make(std::string requestID, std::string hash,
                                               std::string projectName,
                                               std::vector<std::string> repositories,
                                               std::vector<std::string> accounts,
                                               std::int64_t folders, bool maintained);

  // The "proposal" object of a ready preparation for the project `project`, or none when a
  // required member is missing or unreadable or no context is the project's.
  [[nodiscard]] static std::optional<ProjectShareReview> read(JSONValueRef proposal,
                                                              std::string_view project);

  // The repositories in words: the last piece of up to three ids, joined with ", ", and " and
  // N more" from the fourth; none without repositories.
  [[nodiscard]] std::optional<std::string> code() const;

  friend bool operator==(const ProjectShareReview&, const ProjectShareReview&) = default;
};

// Whether `requestID` names a review (SpacesAPI::isID, at most 40 characters) and `hash` is
// 64 lower-case hexadecimal characters.
[[nodiscard]] bool isShownReview(std::string_view requestID, std::string_view hash);

// Whether `key` is 8 to 160 of A-Z, a-z, 0-9, "_", ".", ":" and "-".
[[nodiscard]] bool isSharingKey(std::string_view key);

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_PROJECT_SHARE_H_
