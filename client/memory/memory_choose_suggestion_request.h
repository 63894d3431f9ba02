// MemoryChooseSuggestionRequest: how MemoryAPI::chooseSuggestion answers a project
// suggestion, built with designated initialisers:
// `memory.chooseSuggestion({.suggestion = id, .choice = c, .name = "Shed", .idempotencyKey = k})`.
//
// Not the answer (SuggestionChosen).
#ifndef VELTO_CLIENT_MEMORY_MEMORY_CHOOSE_SUGGESTION_REQUEST_H_
#define VELTO_CLIENT_MEMORY_MEMORY_CHOOSE_SUGGESTION_REQUEST_H_

#include <optional>
#include <string>

#include "client/projects/project_suggestion.h"

namespace velto {

// One answer to a suggestion. `suggestion`, `choice` and `idempotencyKey` are required.
// A plain value.
struct MemoryChooseSuggestionRequest {
  // The suggestion, by its id.
  std::string suggestion;
  SuggestionChoice choice;
  // The project's name: a track, and only a track, says it.
  std::optional<std::string> name = std::nullopt;
  // The tracked project an add names.
  std::optional<std::string> projectID = std::nullopt;
  // A note of up to 4,000 characters.
  std::optional<std::string> note = std::nullopt;
  // One key per choice, a UUID.
  std::string idempotencyKey;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_CHOOSE_SUGGESTION_REQUEST_H_
