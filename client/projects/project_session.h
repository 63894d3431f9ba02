// ProjectSession: one agent session of the person's machines as read for a project, with how
// it is filed (SessionFiling). Both are read leniently from a JSON value: a strange member is
// dropped or takes its default.
//
// Not the pages that carry sessions (sessions_page.h) nor the operations that fetch them.
#ifndef VELTO_CLIENT_PROJECTS_PROJECT_SESSION_H_
#define VELTO_CLIENT_PROJECTS_PROJECT_SESSION_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// How one session is filed. A value compared field by field.
struct SessionFiling {
  // One project's score for the session.
  struct Score {
    std::string project;
    double score = 0;
    friend bool operator==(const Score&, const Score&) = default;
  };

  // Who filed it ("person" when the person did); any string, also empty.
  std::optional<std::string> by;
  // The server's status word; "unknown" when none is sent.
  std::string status = "unknown";
  std::optional<std::string> project;
  std::optional<std::string> projectName;
  std::optional<std::string> repository;
  // Finite.
  std::optional<double> score;
  // Finite scores of non-empty projects, in answer order.
  std::vector<Score> scores;
  // At least 0.
  std::int64_t withdrawalsPending = 0;

  // The filing of the member "filing" of a session: the defaults when `json` is missing or
  // not an object; a member of another kind than asked for counts as missing. States the
  // postcondition "a filing as far as it is well formed". Never fails.
  [[nodiscard]] static SessionFiling read(JSONValueRef json);

  // The score with the highest value (the earliest on a tie); none without scores.
  [[nodiscard]] std::optional<Score> closest() const;
  // Whether the person kept the session out of every project: `by` exactly "person" and no
  // project.
  [[nodiscard]] bool keptOut() const { return by == "person" && !project; }

  friend bool operator==(const SessionFiling&, const SessionFiling&) = default;
};

// One agent session as read for a project, identified by `readingKey`. A value compared field
// by field; no text is trimmed or shortened.
struct ProjectSession {
  // The longest reading key, in characters.
  static constexpr std::size_t longestReadingKey = 620;

  // 1 to 620 characters.
  std::string readingKey;
  // Not empty.
  std::string sessionID;
  // Not empty.
  std::string harness;
  std::optional<std::string> machine;
  std::optional<std::string> folder;
  std::optional<std::string> day;
  std::optional<Date> firstAt;
  std::optional<Date> lastAt;
  // Any string, also empty.
  std::optional<std::string> firstPrompt;
  // At least 0.
  std::int64_t turns = 0;
  // The "status" string of the object "reading".
  std::optional<std::string> read;
  // At least 0.
  std::int64_t lines = 0;
  SessionFiling filing;

  // The session of one JSON value (named apart from the field `read`); none unless it is an object whose "readingKey" is a
  // string of 1 to 620 characters and whose "sessionId" and "harness" are non-empty strings.
  [[nodiscard]] static std::optional<ProjectSession> fromJSON(JSONValueRef json);

  [[nodiscard]] const std::string& id() const& { return readingKey; }
  const std::string& id() const&& = delete;  // would dangle
  // "session:", the harness, ":" and the session id.
  [[nodiscard]] std::string sessionScope() const;
  // lastAt when present, else firstAt.
  [[nodiscard]] std::optional<Date> lastActive() const { return lastAt ? lastAt : firstAt; }

  friend bool operator==(const ProjectSession&, const ProjectSession&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_PROJECT_SESSION_H_
