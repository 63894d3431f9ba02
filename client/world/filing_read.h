// The values of the filing reads: the person's tracked projects (FilingProject), how one
// space files its bursts (SpaceFiling), a model's filing score (FilingScore) and the whole
// answer of a filing read (FilingRead), with the lenient readers that make them from the
// server's answers.
//
// Not the reads themselves (WorldFilingAPI in world_filing_api.h) and not the burst rows
// (burst_row.h).
#ifndef VELTO_CLIENT_WORLD_FILING_READ_H_
#define VELTO_CLIENT_WORLD_FILING_READ_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "client/core/json_value.h"
#include "client/world/burst_row.h"

namespace velto {

// One tracked project a burst may be filed under; identified by `id`.
struct FilingProject {
  std::string id;    // a project place id
  std::string name;  // never empty; at most 200 characters when read

  // Keeps both as given. Preconditions, reported only: "a project's place id" and "a
  // project has a name".
  FilingProject(std::string id, std::string name);

  // The project of one row of velto_project_list: its "id" (else "key") normalized to a
  // project place id, skipped when "state" is a text other than "tracked" or the id is in
  // `seen` (a taken id is added to it); its name is "currentName" (else "name") trimmed, or
  // the raw id when that is empty, cut to 200 characters. None for an unusable row.
  [[nodiscard]] static std::optional<FilingProject> read(const JSONValue& value,
                                                         std::unordered_set<std::string>& seen);

  friend bool operator==(const FilingProject&, const FilingProject&) = default;
};

// How one space files its bursts. A value; equality member by member.
struct SpaceFiling {
  // The filing modes of a space.
  static constexpr std::array<std::string_view, 3> modes{"named", "classify", "drifted"};

  std::string spaceID;             // the space's ULID, without "space:"
  std::vector<std::string> named;  // at most 10 distinct project place ids
  std::string mode;                // one of modes
  std::int64_t bursts = 0;
  std::int64_t filed = 0;
  std::int64_t waiting = 0;

  // Keeps the values as given, a negative count as 0. Preconditions, reported only: "a
  // Space by its ULID", "at most ten projects, each once", "a known mode".
  SpaceFiling(std::string spaceID, std::vector<std::string> named, std::string mode,
              std::int64_t bursts, std::int64_t filed, std::int64_t waiting);

  // The filing of one "spaces" entry: "spaceId" (with or without "space:"), a known "mode",
  // the first 10 distinct normalized "named" projects, and the three counts (0 when missing,
  // fractional or negative). None for an unusable entry.
  [[nodiscard]] static std::optional<SpaceFiling> read(const JSONValue& value);

  friend bool operator==(const SpaceFiling&, const SpaceFiling&) = default;
};

// One model's filing score. A value; equality member by member.
struct FilingScore {
  std::string model;  // 1 to 80 characters
  std::int64_t corrections = 0;
  std::int64_t compared = 0;
  std::int64_t agreed = 0;
  std::int64_t wrongFilings = 0;
  std::int64_t misses = 0;

  // Keeps every value as given. Preconditions, reported only: "a model's name" and "counts
  // that are not negative".
  FilingScore(std::string model, std::int64_t corrections, std::int64_t compared,
              std::int64_t agreed, std::int64_t wrongFilings, std::int64_t misses);

  // The score of one "score" entry: a "model" of 1 to 80 characters (not trimmed) and five
  // counts (0 when missing, fractional or negative). None for an unusable entry.
  [[nodiscard]] static std::optional<FilingScore> read(const JSONValue& value);

  friend bool operator==(const FilingScore&, const FilingScore&) = default;
};

// The answer of a filing read. A value; equality member by member.
struct FilingRead {
  std::vector<SpaceFiling> spaces;             // distinct by space id
  std::vector<FilingScore> score;
  std::optional<std::vector<BurstRow>> bursts;  // distinct by key; none without bursts

  // Keeps the values as given. Preconditions, reported only: "each Space once" and "each
  // stretch once".
  FilingRead(std::vector<SpaceFiling> spaces, std::vector<FilingScore> score,
             std::optional<std::vector<BurstRow>> bursts);

  // The read of a velto_world_filing answer: the first 200 "spaces" (first of each space),
  // the first 20 "score" rows, and, when "bursts" is an array, its first 200 rows (first of
  // each key). Throws VeltoError unreadable naming "velto_world_filing" when the answer is
  // not an object with a "spaces" array.
  [[nodiscard]] static FilingRead read(const JSONValue& answer);

  friend bool operator==(const FilingRead&, const FilingRead&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_FILING_READ_H_
