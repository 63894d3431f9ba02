// MemoryProject: a project that memory proposes or tracks, with its people, shared
// repositories, heads and derived state; the review actions a person takes on one
// (ProjectReview); and the answers of velto_project_list (ProjectsRead) and
// velto_project_review (ProjectReviewed).
//
// Not the operations that list and review projects. A project is read leniently field by
// field; the answers around it strictly, with exact camelCase keys.
#ifndef VELTO_CLIENT_MEMORY_MEMORY_PROJECT_H_
#define VELTO_CLIENT_MEMORY_MEMORY_PROJECT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// One project, identified by `id`. A value compared field by field; lists keep the answer's
// order and texts are kept as sent unless said otherwise.
struct MemoryProject {
  // Someone on the project. Equality and hashing over all three fields.
  struct Person {
    // Trimmed; never blank.
    std::string name;
    // Never empty.
    std::optional<std::string> contact;
    bool onVelto = false;

    // The person of one "collaborators" item: a non-empty object with a string "name",
    // else a string "label", not blank once trimmed (a blank "name" does not fall back);
    // the contact is a non-empty string "contact", else, only when "contact" is not a
    // string, a non-empty string "identityHint"; on Velto when "veltoAccount" is present
    // and not null. None otherwise.
    [[nodiscard]] static std::optional<Person> read(JSONValueRef json);

    friend bool operator==(const Person&, const Person&) = default;
  };

  // A repository shared into the project. Equality and hashing over both fields.
  struct SharedRepository {
    // Never empty.
    std::string repository;
    // Never empty.
    std::string ownedBy;
    friend bool operator==(const SharedRepository&, const SharedRepository&) = default;
  };

  // The keys of a project object.
  static constexpr std::array<std::string_view, 13> Keys{
      "id",        "name",        "currentName",  "state",   "collaborators",      "evidence",
      "added",     "description", "repositories", "folders", "repositoriesShared", "heads",
      "mergedInto"};

  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> currentName;
  // "tracked", "rejected", "merged", or other words of the server.
  std::optional<std::string> state;
  // The display names of the "collaborators" items, untrimmed, empty ones kept.
  std::vector<std::string> collaborators;
  // The same items read as people; items that are no person are left out.
  std::vector<Person> people;
  // How many items "evidence" holds; 0 when it is not a list.
  std::int64_t sources = 0;
  bool added = false;
  // Not blank; untrimmed.
  std::optional<std::string> description;
  // Non-empty strings, untrimmed.
  std::vector<std::string> repositories;
  std::vector<std::string> folders;
  std::vector<SharedRepository> shared;
  // The project's current heads: UUIDs in any letter case, unchanged.
  std::vector<std::string> heads;
  // Not empty.
  std::optional<std::string> mergedInto;

  // currentName when present, else name, trimmed; the id when that leaves nothing. A blank
  // currentName does not fall back to name.
  [[nodiscard]] std::string title() const;
  [[nodiscard]] bool isTracked() const { return state == "tracked"; }
  [[nodiscard]] bool isRejected() const { return state == "rejected"; }
  [[nodiscard]] bool isMerged() const { return state == "merged"; }
  // Not tracked: no state, or any state but "tracked".
  [[nodiscard]] bool isSetAside() const { return !isTracked(); }
  // Whether the id has 1 to 100 bytes, each an ASCII letter, digit, "_" or "-".
  [[nodiscard]] bool hasPage() const;

  friend bool operator==(const MemoryProject&, const MemoryProject&) = default;
};

// Reads a project: it must be an object with a string "id" (else the answer fails); every
// other key is used only when of the expected kind (of each list the first 1,000 elements
// are read). Postcondition "people named, and heads that are UUIDs", which the reading
// itself makes hold: when broken it is reported and `UnexpectedFailure` is thrown. Never
// encoded.
template <>
struct StoredCoding<MemoryProject> {
  static MemoryProject decode(const JSONValue& value, StoredPath& path);
};

// What the person decides about a project; the raw value is the action sent.
enum class ProjectReview { track, rename, reject, notNow, merge, collaborators, undo };

template <>
struct RawValues<ProjectReview> {
  static constexpr std::array values{
      RawCase{ProjectReview::track, "track"},
      RawCase{ProjectReview::rename, "rename"},
      RawCase{ProjectReview::reject, "reject"},
      RawCase{ProjectReview::notNow, "defer"},
      RawCase{ProjectReview::merge, "merge"},
      RawCase{ProjectReview::collaborators, "collaborators"},
      RawCase{ProjectReview::undo, "undo"},
  };
};

// The answer of velto_project_list. A value compared field by field.
struct ProjectsRead {
  std::vector<MemoryProject> projects;
  friend bool operator==(const ProjectsRead&, const ProjectsRead&) = default;
};

// Reads "projects", a required list of projects (its first 1,000 read). Never encoded.
template <>
struct StoredCoding<ProjectsRead> {
  static ProjectsRead decode(const JSONValue& value, StoredPath& path);
};

// The answer of velto_project_review; the server's values as sent. A value compared field
// by field.
struct ProjectReviewed {
  std::optional<bool> recorded;
  std::optional<bool> duplicate;
  std::optional<std::string> observationId;
  std::optional<MemoryProject> project;
  friend bool operator==(const ProjectReviewed&, const ProjectReviewed&) = default;
};
VELTO_STORED_FIELDS(ProjectReviewed, recorded, duplicate, observationId, project)

}  // namespace velto

template <>
struct std::hash<velto::MemoryProject::Person> {
  std::size_t operator()(const velto::MemoryProject::Person& person) const noexcept;
};

template <>
struct std::hash<velto::MemoryProject::SharedRepository> {
  std::size_t operator()(const velto::MemoryProject::SharedRepository& shared) const noexcept;
};

#endif  // VELTO_CLIENT_MEMORY_MEMORY_PROJECT_H_
