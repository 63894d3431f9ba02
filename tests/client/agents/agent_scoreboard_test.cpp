/*
 * Checks the one-line summary a scoreboard makes from its counts, and the breakdown of "not
 * useful" reasons that goes in brackets inside it. The counts are optional and a mistyped one is
 * left out, but at least one must read or there is no board. The breakdown is also called
 * directly, to pin its order, its merging of key spellings and its limits.
 */
#include "client/agents/agent_scoreboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {
namespace {

// Gives nullopt when the board does not read, so the table can hold refused input beside expected
// lines.
std::optional<std::string> lineOf(const std::string& json) {
  const auto board = AgentScoreboard::read(JSONValue::parse(json));
  if (!board) return std::nullopt;
  return board->line;
}

TEST(AgentScoreboard, OneLineOverTheWindow) {
  // The window is kept up to 365 days; 0, 366 or a string falls back to 30. A count of 0 is still
  // printed. A camelCase key that is present but mistyped hides its snake_case twin, so
  // "actedOn":"2" with "acted_on":5 prints neither.
  const struct {
    std::string json;
    std::optional<std::string> line;
  } cases[] = {
      {R"({"windowDays":7,"shown":12,"actedOn":4,"notUseful":3,
           "notUsefulByReason":{"dontKnowThem":2,"notUrgent":1},"filed":5})",
       "Last 7 days: 12 shown \u00B7 4 acted on \u00B7 3 not useful (2 don't know them, 1 not "
       "urgent) \u00B7 5 filed"},
      {R"({"shown":0})", "Last 30 days: 0 shown"},
      {R"({"window_days":365,"misses":1})", "Last 365 days: 1 missed"},
      {R"({"windowDays":366,"shown":1})", "Last 30 days: 1 shown"},
      {R"({"windowDays":0,"shown":1})", "Last 30 days: 1 shown"},
      {R"({"windowDays":"7","shown":1})", "Last 30 days: 1 shown"},
      {R"({"acted_on":2,"shown":"3"})", "Last 30 days: 2 acted on"},
      {R"({"actedOn":"2","acted_on":5,"filed":1})", "Last 30 days: 1 filed"},
      {R"({"not_useful":0,"not_useful_by_reason":{"other":1}})", "Last 30 days: 0 not useful"},
      {R"({"notUseful":2,"notUsefulByReason":{}})", "Last 30 days: 2 not useful"},
      {R"({"notUseful":2,"notUsefulByReason":"many"})", "Last 30 days: 2 not useful"},
      {R"({"shown":"1","filed":"2"})", std::nullopt},
      {R"([])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(lineOf(c.json), c.line);
  }
}

TEST(AgentScoreboard, BreakdownSumsKnownReasonsFirst) {
  const auto breakdown = [](const std::string& json) {
    return AgentScoreboard::notUsefulBreakdown(JSONValue::parse(json));
  };
  // Both spellings of one reason add up, 1 + 2 = 3. "Other" is not merged with "other", and its
  // capital brings the second space in "5  other". Keys with a hyphen or a digit and counts of 0
  // are left out.
  EXPECT_EQ(breakdown(R"({"notUrgent":1,"not_urgent":2,"zz_top":1,"other":1,"Other":5,
                          "bad-key":3,"key2":3,"alreadyHandled":0})"),
            "3 not urgent, 1 other, 5  other, 1 zz top");
  // The list form skips entries with a string or fractional count, no reason, or no object at all.
  // The output keeps its own order of reasons, not that of the list.
  EXPECT_EQ(breakdown(R"([{"reason":"not_urgent","count":2},{"reason":"other","count":"3"},
                          "x",{"count":1},{"reason":"dont_know_them","count":1},
                          {"reason":"not_urgent","count":1.5}])"),
            "1 don't know them, 2 not urgent");
  EXPECT_EQ(breakdown("5"), "");

  std::string many = R"({"already_handled":1,"dont_know_them":1)";
  // Adds ka to ky. With the two known reasons first, 18 places of the 20 remain, which ends the
  // text at kr.
  for (char c = 'a'; c < 'a' + 25; ++c) many += std::string(",\"k") + c + "\":1";
  many += "}";
  // Keys come in key order, so the 40 entries read hold all 27; 20 are shown.
  const std::string words = breakdown(many);
  EXPECT_EQ(words.substr(0, 38), "1 don't know them, 1 already handled, ");
  EXPECT_EQ(words.substr(words.size() - 6), ", 1 kr");

  // Only the first 40 entries count, even when they do not read.
  std::string skipped = "{";
  // The keys a10 to a49 fill all 40 places and sort before "other", which comes 41st and is not
  // read.
  for (int i = 0; i < 40; ++i) skipped += "\"a" + std::to_string(10 + i) + "\":1,";
  EXPECT_EQ(breakdown(skipped + R"("other":1})"), "");
}

}  // namespace
}  // namespace velto
