// Two small summaries across the person's tracked projects: SessionsWeek, the agent sessions
// of each project over the week (velto_project_sessions with no project), and TakeawaysBrief,
// the takeaway lines of each project and the day of the newest (velto_project_takeaways with
// no project). Read leniently; neither fails on content.
//
// Not a project's own sessions or takeaways (sessions_page.h, takeaways_page.h).
#ifndef VELTO_CLIENT_PROJECTS_WEEKLY_SUMMARIES_H_
#define VELTO_CLIENT_PROJECTS_WEEKLY_SUMMARIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The sessions of each project over the week. A value compared field by field.
struct SessionsWeek {
  struct Project {
    // A project key.
    std::string key;
    // At least 0.
    std::int64_t sessions = 0;
    friend bool operator==(const Project&, const Project&) = default;
  };

  // Answer order, not deduplicated.
  std::vector<Project> projects;

  // The first project whose key equals `key` exactly, or none.
  [[nodiscard]] std::optional<Project> of(std::string_view key) const;

  friend bool operator==(const SessionsWeek&, const SessionsWeek&) = default;
};

// Reads "projects" (an array, else none; its first 1,000 elements): an element is kept when it
// is a non-empty object with a project key "key" and a whole number "sessions" (a negative
// one read as 0). Fails only for an answer that is not an object. Never encoded.
template <>
struct StoredCoding<SessionsWeek> {
  static SessionsWeek decode(const JSONValue& value, StoredPath& path);
};

// The takeaway lines of each project. A value compared field by field.
struct TakeawaysBrief {
  struct Project {
    // A project key.
    std::string key;
    // At least 0.
    std::int64_t lines = 0;
    // Not empty; as sent.
    std::optional<std::string> newestOn;
    friend bool operator==(const Project&, const Project&) = default;
  };

  // Answer order, not deduplicated.
  std::vector<Project> projects;

  // The first project whose key equals `key` exactly, or none.
  [[nodiscard]] std::optional<Project> of(std::string_view key) const;

  friend bool operator==(const TakeawaysBrief&, const TakeawaysBrief&) = default;
};

// Reads "projects" as SessionsWeek does, but a project without a usable "lines" stays with 0
// lines. Never encoded.
template <>
struct StoredCoding<TakeawaysBrief> {
  static TakeawaysBrief decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_WEEKLY_SUMMARIES_H_
