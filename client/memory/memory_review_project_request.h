// MemoryReviewProjectRequest: how MemoryAPI::reviewProject reviews a project, built with
// designated initialisers:
// `memory.reviewProject({.projectID = id, .action = ProjectReview::rename, .name = "Shed"})`.
//
// Not the answer (ProjectReviewed in memory_project.h).
#ifndef VELTO_CLIENT_MEMORY_MEMORY_REVIEW_PROJECT_REQUEST_H_
#define VELTO_CLIENT_MEMORY_MEMORY_REVIEW_PROJECT_REQUEST_H_

#include <optional>
#include <string>
#include <vector>

#include "client/memory/memory_project.h"

namespace velto {

// One review. `projectID` and `action` are required; the rest belong to some actions
// only. A plain value.
struct MemoryReviewProjectRequest {
  // The project (1 to 200 characters).
  std::string projectID;
  ProjectReview action;
  // The new name of a rename (or a track): not blank, up to 200 characters.
  std::optional<std::string> name = std::nullopt;
  // The project a merge goes into.
  std::optional<std::string> into = std::nullopt;
  // Who works on it: the collaborators action alone, at most 50 people.
  std::optional<std::vector<std::string>> people = std::nullopt;
  // The heads the person saw, each a UUID, once.
  std::optional<std::vector<std::string>> expectedHeads = std::nullopt;
  // One key per choice, a UUID.
  std::optional<std::string> idempotencyKey = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_REVIEW_PROJECT_REQUEST_H_
