// ProjectSuggestion: a project Core suggests tracking (a group of sessions, a repository or a
// folder), the person's answer to one (SuggestionChoice), and SuggestionsRead, the answer of
// velto_project_suggestions. Suggestions are read leniently: a bad one is dropped.
//
// Not the receipt of a choice (suggestion_chosen.h).
#ifndef VELTO_CLIENT_PROJECTS_PROJECT_SUGGESTION_H_
#define VELTO_CLIENT_PROJECTS_PROJECT_SUGGESTION_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// The person's answer to a project suggestion; the raw value is what is sent.
enum class SuggestionChoice { track, add, dismiss };

template <>
struct RawValues<SuggestionChoice> {
  static constexpr std::array values{
      RawCase{SuggestionChoice::track, "track"},
      RawCase{SuggestionChoice::add, "add"},
      RawCase{SuggestionChoice::dismiss, "dismiss"},
  };
};

// One suggestion, identified by `id`. A value compared field by field.
struct ProjectSuggestion {
  // What a suggestion is built around.
  enum class Kind { group, repository, folder };

  // One session shown under a suggestion, identified by `readingKey`.
  struct Member {
    // 1 to 620 characters.
    std::string readingKey;
    std::optional<std::string> harness;
    std::optional<std::string> day;
    // Any string, also empty.
    std::optional<std::string> firstPrompt;
    friend bool operator==(const Member&, const Member&) = default;
  };

  // A choice already made that Core is still carrying out.
  struct Pending {
    // track or add.
    SuggestionChoice choice = SuggestionChoice::track;
    std::optional<std::string> project;
    std::optional<std::string> name;
    std::optional<std::string> note;
    // A UUID in any case, as sent.
    std::string idempotencyKey;
    // The failure code when carrying the choice out failed.
    std::optional<std::string> failure;

    Pending() = default;
    // Stores every value unchanged; states "a kept Track or Add, under its key" (reported
    // only).
    Pending(SuggestionChoice choice, std::optional<std::string> project,
            std::optional<std::string> name, std::optional<std::string> note,
            std::string idempotencyKey, std::optional<std::string> failure);

    // The pending choice of one JSON value; none unless it is a non-empty object whose
    // "choice" is "track" or "add" and whose "idempotencyKey" is a UUID.
    [[nodiscard]] static std::optional<Pending> read(JSONValueRef json);

    // Whether the failure will not go away by trying again ("invalid_input", "not_found").
    [[nodiscard]] bool lasting() const;

    friend bool operator==(const Pending&, const Pending&) = default;
  };

  // Passes SuggestionKey::valid.
  std::string id;
  Kind kind = Kind::group;
  // Always present on a repository suggestion.
  std::optional<std::string> repository;
  std::optional<std::string> name;
  std::optional<std::string> why;
  // "unnamed" when the answer gives none.
  std::string naming = "unnamed";
  std::optional<std::string> discoverySummary;
  std::int64_t readings = 0;
  std::int64_t days = 0;
  std::optional<std::string> firstDay;
  std::optional<std::string> lastDay;
  // Each reading key once, in answer order.
  std::vector<Member> members;
  std::int64_t moreMembers = 0;
  std::optional<Pending> pending;

  // The suggestion of one JSON value, or none (see the reading rules in the source).
  [[nodiscard]] static std::optional<ProjectSuggestion> read(JSONValueRef json);

  // The last non-empty piece of `repository` split at "/"; the whole repository when it is
  // only slashes; none without a repository.
  [[nodiscard]] std::optional<std::string> repositoryName() const;

  friend bool operator==(const ProjectSuggestion&, const ProjectSuggestion&) = default;
};

template <>
struct RawValues<ProjectSuggestion::Kind> {
  static constexpr std::array values{
      RawCase{ProjectSuggestion::Kind::group, "group"},
      RawCase{ProjectSuggestion::Kind::repository, "repository"},
      RawCase{ProjectSuggestion::Kind::folder, "folder"},
  };
};

// A tracked project of the person: its key and name.
struct SuggestionProject {
  std::string key;
  std::string name;
  friend bool operator==(const SuggestionProject&, const SuggestionProject&) = default;
};

// The answer of velto_project_suggestions. A value compared field by field.
struct SuggestionsRead {
  // Each id once, in answer order.
  std::vector<ProjectSuggestion> suggestions;
  // The person's tracked projects, in answer order, not deduplicated.
  std::vector<SuggestionProject> projects;
  friend bool operator==(const SuggestionsRead&, const SuggestionsRead&) = default;
};

// Reads the answer: "suggestions" must be an array (else DecodingError "an answer lists the
// suggestions"); of its first 1,000 elements the readable suggestions are kept, each id once
// (the first wins). "projects" keeps objects with a project key "key" and a non-empty string
// "name". Postcondition "each suggestion once" (`UnexpectedFailure`). Never encoded.
template <>
struct StoredCoding<SuggestionsRead> {
  static SuggestionsRead decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_PROJECT_SUGGESTION_H_
