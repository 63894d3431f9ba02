// AccessPerson: one person on the access page (the level of trust the person gives them,
// standing grants, how the person treats them, the agents each side may ask and the
// summary); AccessLevel and AccessPersonGrant; and the reader of a person entry.
//
// Not the access view around it (AccessView, velto_access.h).
#ifndef VELTO_CLIENT_ACCESS_ACCESS_PERSON_H_
#define VELTO_CLIENT_ACCESS_ACCESS_PERSON_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/access/access_line.h"
#include "client/access/access_summary.h"
#include "client/access/person_treatment.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// The level of trust the person gives someone.
enum class AccessLevel { member, trusted, spaceOnly };

// How a level is shown: "Only what's shared here", "Full computer access", "Space only".
[[nodiscard]] std::string_view words(AccessLevel level);

template <>
struct RawValues<AccessLevel> {
  static constexpr std::array values{
      RawCase{AccessLevel::member, "member"},
      RawCase{AccessLevel::trusted, "trusted"},
      RawCase{AccessLevel::spaceOnly, "space_only"},
  };
};

// A standing grant the person has given someone. A value; equality member by member.
struct AccessPersonGrant {
  // Not empty.
  std::string words;
  std::optional<Date> expiresAt;

  friend bool operator==(const AccessPersonGrant&, const AccessPersonGrant&) = default;
};

// One person on the access page. A value; equality member by member; identified by `id`;
// safe to share between threads. Lengths are in characters.
struct AccessPerson {
  // The most elements read of "grants", "customCaps" and each column of lines.
  static constexpr std::size_t maxGrants = 200;
  static constexpr std::size_t maxCustomCaps = 50;

  // 1 to 64 characters.
  std::string id;
  // 1 to 200 characters.
  std::string name;
  // Holds "@"; at most 254 characters.
  std::optional<std::string> email;
  AccessLevel level = AccessLevel::member;
  std::optional<std::string> why;
  // At most 200.
  std::vector<AccessPersonGrant> grants;
  std::optional<std::string> question;
  std::optional<std::string> under;
  std::optional<std::string> levelName;
  std::optional<std::string> levelWords;
  // At most 50, duplicates kept.
  std::vector<std::string> customCaps;
  std::optional<PersonTreatment> treatment;
  // At most 200 characters.
  std::optional<std::string> youGiveHeading;
  // The person's agents that this person may ask: at most 200, each line id once.
  std::vector<AccessLine> youGive;
  // At most 200 characters.
  std::optional<std::string> givesYouHeading;
  // This person's agents that the person may ask: at most 200, each line id once.
  std::vector<AccessLine> givesYou;
  // At most 500 characters.
  std::optional<std::string> less;
  // The summary as the server words it.
  std::optional<AccessSummary> summary;

  // The person of an object with an "id" of at most 64 characters, a "name" (cut to 200)
  // and a "level" among the raw values of AccessLevel; none otherwise. An "email" is kept
  // only when it holds "@" and has at most 254 characters; "why", "question", "under",
  // "levelName" and "levelWords" are taken whole; the first 200 "grants" with "words" (and
  // "expiresAt" when a readable time), the texts among the first 50 "customCaps", the
  // "treatment", both columns of lines with their headings (cut to 200), "less" (cut to
  // 500) and the "summary" are read, and what does not read is left out. Never fails.
  [[nodiscard]] static std::optional<AccessPerson> read(JSONValueRef json);

  friend bool operator==(const AccessPerson&, const AccessPerson&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_ACCESS_PERSON_H_
