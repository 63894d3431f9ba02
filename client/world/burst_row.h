// BurstRow: one burst (a stretch of one conversation's messages) as the client shows it, with
// how it is filed under projects (BurstFiling, FilingBasis) and the reader that makes one
// from a server object.
//
// Not the filing reads and writes (world_filing_api.h) and not the id rules
// (world_filing_id.h).
#ifndef VELTO_CLIENT_WORLD_BURST_ROW_H_
#define VELTO_CLIENT_WORLD_BURST_ROW_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// On what basis a burst stands under a project: a model put it there, the person did, or the
// burst's space names the project.
enum class FilingBasis { model, person, named };

template <>
struct RawValues<FilingBasis> {
  static constexpr std::array values{RawCase{FilingBasis::model, "model"},
                                     RawCase{FilingBasis::person, "person"},
                                     RawCase{FilingBasis::named, "named"}};
};

// How a burst is filed. A value; equality member by member.
struct BurstFiling {
  // One project a burst is filed under.
  struct Project {
    std::string id;  // a project place id
    FilingBasis basis = FilingBasis::model;

    // Keeps both as given; precondition "a project's place id", reported only.
    Project(std::string id, FilingBasis basis);

    friend bool operator==(const Project&, const Project&) = default;
  };

  std::vector<Project> projects;
  bool none = false;      // filed under no project
  bool byPerson = false;  // the person made the filing

  // Keeps every value as given. Preconditions, reported only: "under projects or under none"
  // (none with no projects) and "each project once, by its id" (distinct project place ids).
  BurstFiling(std::vector<Project> projects, bool none, bool byPerson);

  friend bool operator==(const BurstFiling&, const BurstFiling&) = default;
};

// One burst; identified by its key.
struct BurstRow {
  // The reasons a burst may wait.
  static constexpr std::array<std::string_view, 2> waitingReasons{"quiet_time", "budget"};
  // The most filed projects of a burst a reader takes (a longer list refuses the row).
  static constexpr std::int64_t maxFiledProjects = 100;

  std::string key;
  std::string conversationID;
  Date firstAt;
  Date lastAt;
  std::int64_t messages = 0;
  std::optional<BurstFiling> filed;
  std::optional<std::string> waiting;  // "quiet_time" or "budget"

  // Keeps every value as given. Preconditions, reported only, in order: "a burst's key names
  // its conversation", "a span that does not run backwards", "a count that is not negative",
  // "a known reason to wait".
  BurstRow(std::string key, std::string conversationID, Date firstAt, Date lastAt,
           std::int64_t messages, std::optional<BurstFiling> filed,
           std::optional<std::string> waiting);

  [[nodiscard]] const std::string& id() const& { return key; }
  const std::string& id() const&& = delete;  // would dangle

  // The row of a server object: "key" and "conversationId" that make a burst key, "firstAt"
  // no later than "lastAt" (times VeltoTime::date reads), "messages" as a count, "waiting"
  // kept when it is a known reason, and "filed" read leniently (projects normalized, with a
  // known basis, each once; "none" only without projects). None for an object that breaks a
  // rule, for a "filed" without a "projects" array or with more than 100 of them, and for
  // anything else. Never throws.
  [[nodiscard]] static std::optional<BurstRow> read(const JSONValue& value);

  friend bool operator==(const BurstRow&, const BurstRow&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_BURST_ROW_H_
