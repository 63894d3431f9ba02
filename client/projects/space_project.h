// The projects shared into a space, as the people of the space read them: a shared project
// (SpaceProject), its sources (SpaceProjectSource), the listing of one code folder as read on
// a machine (SpaceProjectCode with its SpaceProjectCodeEntry), and a page of one source's text
// (SpaceProjectSourcePage). Each reader is strict: a record that breaks a rule fails as
// VeltoError unreadable naming what could not be read. The operations are members of
// SpacesAPI, defined in space_projects.cpp beside this header.
//
// Not the sharing of a project into a space (project_share.h).
#ifndef VELTO_CLIENT_PROJECTS_SPACE_PROJECT_H_
#define VELTO_CLIENT_PROJECTS_SPACE_PROJECT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One project shared into the space, identified by `id`. A value compared field by field.
struct SpaceProject {
  // A UUID in any letter case, as sent.
  std::string id;
  // 1 to 200 characters, untrimmed.
  std::string name;
  // At most 1,000 characters.
  std::optional<std::string> description;
  // 1 to 200 characters.
  std::string contributor;
  bool youContribute = false;
  // 64 lower-case hexadecimal characters.
  std::string revision;

  // Reads one project object. Throws VeltoError unreadable "shared project" when a rule
  // breaks (a description that is not a string is left out).
  [[nodiscard]] static SpaceProject read(JSONValueRef json);

  friend bool operator==(const SpaceProject&, const SpaceProject&) = default;
};

// One source of a shared project, identified by its `handle`. A value compared field by field.
struct SpaceProjectSource {
  // The longest handle, in characters.
  static constexpr std::size_t longestHandle = 600;
  // The title of a source that names none.
  static constexpr std::string_view defaultTitle = "Shared source";

  // 1 to 600 characters.
  std::string handle;
  // At most 200 characters (an empty one stays empty); "Shared source" when none is sent.
  std::string title;
  // At most 200 characters.
  std::optional<std::string> source;
  // At most 80 characters.
  std::optional<std::string> at;
  // The "versionId": a UUID.
  std::optional<std::string> version;

  // Reads one element of an answer's "sources". Throws VeltoError unreadable "shared project
  // source", or "shared source version" for a "versionId" that is neither a UUID string nor
  // null.
  [[nodiscard]] static SpaceProjectSource read(JSONValueRef json);

  // Whether `handle` starts with "code:" and has at most 600 characters.
  [[nodiscard]] static bool isCode(std::string_view handle);
  // Whether the source is "code" and its handle a code handle.
  [[nodiscard]] bool isCode() const { return source == "code" && isCode(handle); }
  [[nodiscard]] const std::string& id() const& { return handle; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const SpaceProjectSource&, const SpaceProjectSource&) = default;
};

// One entry of a code folder's listing, identified by its `name`. A value compared field by
// field.
struct SpaceProjectCodeEntry {
  // 1 to 1,024 characters.
  std::string name;
  // "file", "folder", "link" or "other".
  std::string kind;
  // A code handle (SpaceProjectSource::isCode).
  std::optional<std::string> handle;

  // Reads one entry. Throws VeltoError unreadable "shared code entry" when a rule breaks.
  [[nodiscard]] static SpaceProjectCodeEntry read(JSONValueRef json);

  [[nodiscard]] bool isFolder() const { return kind == "folder"; }
  [[nodiscard]] const std::string& id() const& { return name; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const SpaceProjectCodeEntry&, const SpaceProjectCodeEntry&) = default;
};

// One code folder as read on a machine. A value compared field by field.
struct SpaceProjectCode {
  // The most entries of a listing.
  static constexpr std::size_t mostEntries = 1000;

  // 1 to 40 characters; "listed" when the folder was read.
  std::string state;
  // 1 to 600 characters.
  std::string repository;
  // At most 1,024 characters; empty when not sent as a string.
  std::string path;
  // 1 to 200 characters; present when listed.
  std::optional<std::string> machine;
  // Trimmed, at most 2,000 characters; present when not listed.
  std::optional<std::string> message;
  // Empty unless listed.
  std::vector<SpaceProjectCodeEntry> entries;
  // False unless listed.
  bool truncated = false;

  // Reads one element of an answer's "code". Throws VeltoError unreadable "shared project
  // code" (or "shared code entry" for an entry) when a rule breaks.
  [[nodiscard]] static SpaceProjectCode read(JSONValueRef json);

  [[nodiscard]] bool listed() const { return state == "listed"; }

  friend bool operator==(const SpaceProjectCode&, const SpaceProjectCode&) = default;
};

// One page of a source's text. A value compared field by field.
struct SpaceProjectSourcePage {
  // The handle that was asked for.
  std::string handle;
  bool found = false;
  // At most 40 characters.
  std::optional<std::string> state;
  // Trimmed, at most 2,000 characters.
  std::optional<std::string> message;
  // At most 8,000 characters; empty for a page not found.
  std::string text;
  // Only for a page found.
  std::optional<std::string> cursor;
  // 1 to 200 characters.
  std::optional<std::string> machine;
  // 1 to 1,024 characters.
  std::optional<std::string> path;
  // "artifact"."version_id", else "capture_ref"."artifact_version_id".
  std::optional<std::string> version;

  // Reads a source answer for `handle`. Precondition "the handle that was read" (1 to 600
  // characters; `UnexpectedFailure`). Throws VeltoError unreadable "shared source page" when
  // a rule breaks.
  [[nodiscard]] static SpaceProjectSourcePage read(JSONValueRef json, const std::string& handle);

  // Whether the page was not found because the source changed.
  [[nodiscard]] bool changed() const { return !found && state == "changed"; }

  friend bool operator==(const SpaceProjectSourcePage&, const SpaceProjectSourcePage&) = default;
};

// The notes a sources answer carries: what it says of code access, and one note per folder
// not read and for memory.
struct SpaceProjectSourceNotes {
  std::optional<std::string> access;
  std::vector<std::string> notes;
  friend bool operator==(const SpaceProjectSourceNotes&, const SpaceProjectSourceNotes&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_SPACE_PROJECT_H_
