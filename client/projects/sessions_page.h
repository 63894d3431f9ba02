// SessionsPage: one page of agent sessions (the answer of velto_project_sessions and
// velto_unfiled_sessions), and SessionFiled, the receipt of filing a session
// (velto_session_file). Both are read leniently; only an answer that is not an object fails.
//
// Not the sessions themselves (project_session.h).
#ifndef VELTO_CLIENT_PROJECTS_SESSIONS_PAGE_H_
#define VELTO_CLIENT_PROJECTS_SESSIONS_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/projects/project_session.h"

namespace velto {

// The most elements read from a list of a project answer whose own rules give no bound.
inline constexpr std::size_t projectListBound = 1000;

// A project a page names: its key and name. A value compared field by field.
struct NamedProject {
  // A project key (ProjectKey::valid).
  std::string id;
  // Not empty.
  std::string name;
  friend bool operator==(const NamedProject&, const NamedProject&) = default;
};

// One page of sessions. A value compared field by field.
struct SessionsPage {
  // The longest cursor, in characters.
  static constexpr std::size_t longestCursor = 2048;

  // Each reading key once, in answer order.
  std::vector<ProjectSession> sessions;
  // 1 to 2,048 characters: what to pass to get the next page.
  std::optional<std::string> cursor;
  // The projects the page names, in answer order.
  std::vector<NamedProject> projects;

  friend bool operator==(const SessionsPage&, const SessionsPage&) = default;
};

// Reads a page: the answer must be an object (else DecodingError). Of "sessions" (its first
// 1,000 elements) the readable sessions are kept, each reading key once (the first wins);
// "cursor" is kept when 1 to 2,048 characters; "projects" keeps the objects whose "key" is a
// project key and whose "name" is a non-empty string. Postcondition "each session once"
// (throws `UnexpectedFailure` when broken). Never encoded.
template <>
struct StoredCoding<SessionsPage> {
  static SessionsPage decode(const JSONValue& value, StoredPath& path);
};

// The receipt of filing a session. A value compared field by field.
struct SessionFiled {
  // One reading the filing touched.
  struct Reading {
    // Not empty.
    std::string readingKey;
    bool moved = false;
    // At least 0.
    std::int64_t withdrawalsPending = 0;
    friend bool operator==(const Reading&, const Reading&) = default;
  };

  // The server's duplicate flag for this filing.
  bool duplicate = false;
  std::vector<Reading> readings;

  friend bool operator==(const SessionFiled&, const SessionFiled&) = default;
};

// Reads a receipt: the answer must be an object (else DecodingError). "duplicate" when a
// boolean, else false; "readings" keeps the objects with a non-empty string "readingKey"
// (of its first 1,000 elements); "withdrawalsPending" is an array's length or a whole number,
// else 0, never below 0. Never encoded.
template <>
struct StoredCoding<SessionFiled> {
  static SessionFiled decode(const JSONValue& value, StoredPath& path);
};

// The person's note about their folders. A value compared field by field.
struct FoldersNote {
  // The longest note the person may set, in characters (the reader does not enforce it).
  static constexpr std::size_t longest = 2000;
  // Not blank; kept as sent (untrimmed).
  std::optional<std::string> note;
  friend bool operator==(const FoldersNote&, const FoldersNote&) = default;
};

// Reads the note: the answer must be an object with the key "note", null or a string (else
// DecodingError "an answer about the folders note names the note, or null"); a blank string
// gives no note. Never encoded.
template <>
struct StoredCoding<FoldersNote> {
  static FoldersNote decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_SESSIONS_PAGE_H_
