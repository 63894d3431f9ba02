// AccessSummary: the two-sided summary of a person on the access page (the highest level
// at which each side can ask the other's agents, and where), read from the server or
// derived from the person's lines.
//
// Not the lines themselves (AccessLine, access_line.h).
#ifndef VELTO_CLIENT_ACCESS_ACCESS_SUMMARY_H_
#define VELTO_CLIENT_ACCESS_ACCESS_SUMMARY_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/access/access_line.h"
#include "client/access/agent_level.h"
#include "client/core/json_value.h"

namespace velto {

struct AccessPerson;

// The two-sided summary. A value; equality member by member; safe to share between threads.
struct AccessSummary {
  // One side: the highest level at which it can ask, and where. A value; equality member by
  // member.
  struct Side {
    // The place of a side that reaches nothing.
    static constexpr std::string_view nowhere = "Nowhere";

    AgentLevel::ID level = AgentLevel::ID::off;
    // Not empty.
    std::string levelName;
    // Not empty: "Nowhere", "In " and a space's name, or "In " and a count and " spaces".
    std::string place;

    // A side of the three parts. Reports "a level's name, and where" when `levelName` or
    // `place` is empty, and makes the side all the same.
    [[nodiscard]] static Side make(AgentLevel::ID level, std::string levelName,
                                   std::string place);

    // The side of an object with a "level" among the raw values of AgentLevel::ID; its
    // "levelName" when of at most 40 characters, else the level's name; its "where" when of
    // at most 300 characters, else "Nowhere" for the level off. None without a level, or
    // for a level above off without a usable "where". Never fails.
    [[nodiscard]] static std::optional<Side> read(JSONValueRef json);

    // The side the lines give: of the lines whose level has an id above off, the highest
    // level, its name, and "In " with the space's name when they lie in one space, else
    // "In <count> spaces". (off, "Off", "Nowhere") when no such line is left.
    [[nodiscard]] static Side of(std::span<const AccessLine> lines);

    friend bool operator==(const Side&, const Side&) = default;
  };

  // The highest level at which the other person can ask the person's agents, and where.
  Side theyCanAsk;
  // The highest level at which the person can ask theirs, and where.
  Side youCanAsk;
  // Whether the person can ask nothing while the other person can.
  bool oneSided = false;

  // The summary of an object with both sides, "theyCanAsk" and "youCanAsk"; "oneSided" when
  // a boolean, else computed from the sides. None when either side does not read. Never
  // fails.
  [[nodiscard]] static std::optional<AccessSummary> read(JSONValueRef json);

  // The person's summary as the server words it; without one, derived from the lines: of
  // each column all lines when none has a kind, else only the assistant's; `youGive` gives
  // theyCanAsk and `givesYou` gives youCanAsk.
  [[nodiscard]] static AccessSummary of(const AccessPerson& person);

  friend bool operator==(const AccessSummary&, const AccessSummary&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_ACCESS_SUMMARY_H_
