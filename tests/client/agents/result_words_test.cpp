/*
 * Checks the short phrases shown for an agent's results: what was done, the answer and reason
 * given, clipped text, days and deadlines. Codes become words, with a fallback for unknown ones,
 * and dates are formatted from a locale and time zone passed in. youSaid() takes neither, so its
 * expected day is computed from the current settings.
 */
#include "client/agents/result_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/localized_date.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

// Thursday 5 March 2026, 15:05 UTC. The weekdays and times expected below all follow from this
// moment.
const Date kMarch5 = Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 5}) + 15h + 5min;

TEST(ResultWords, DidAnswerAndReasonInWords) {
  ScopedContractRecorder contracts;
  // A missing or blank code counts as "Filed". Others are trimmed, underscores become spaces and
  // the first letter is raised, which must also work for a letter outside ASCII, as in the last
  // row.
  const struct {
    std::optional<std::string> raw;
    const char* words;
  } did[] = {{std::nullopt, "Filed"},  {"   ", "Filed"},      {" kept\n", "Kept"},
             {"archived", "Archived"}, {"handed_off", "Handed off"},
             {"moved_to_folder", "Moved to folder"}, {"\u00E9crit_ici", "\u00C9crit ici"}};
  for (const auto& c : did) {
    SCOPED_TRACE(c.words);
    const std::optional<std::string_view> raw =
        c.raw ? std::optional<std::string_view>(*c.raw) : std::nullopt;
    EXPECT_EQ(ResultWords::did(raw), c.words);
  }
  // Answers come from a fixed set of phrases, so the unknown "snooze_a_week" comes back untouched,
  // whereas the unknown reason "too_many_mails" gets spaces for its underscores.
  const struct {
    const char* raw;
    const char* words;
  } answers[] = {{"not_useful", "Not useful"},      {"should_have_shown", "Should've shown me"},
                 {"done", "Done"},                  {"matters_a_lot", "Matters a lot"},
                 {"a_bit", "A bit"},                {"not_to_me", "Not to me"},
                 {"not_now", "Not now"},            {"snooze_a_week", "snooze_a_week"}};
  for (const auto& c : answers) EXPECT_EQ(ResultWords::answer(c.raw), c.words) << c.raw;
  const struct {
    const char* raw;
    const char* words;
  } reasons[] = {{"dont_know_them", "don't know them"},
                 {"not_urgent", "not urgent"},
                 {"already_handled", "already handled"},
                 {"other", "other"},
                 {"too_many_mails", "too many mails"}};
  for (const auto& c : reasons) EXPECT_EQ(ResultWords::reason(c.raw), c.words) << c.raw;
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ResultWords, ClipsToThreeHundredCharacters) {
  const auto clip = [](JSONValue value) { return ResultWords::clipped(value); };
  // Trimming comes before counting: 302 characters shrink to 300 and need no cut.
  EXPECT_EQ(clip(" " + std::string(300, 'a') + " "), std::string(300, 'a'));
  // The ellipsis counts towards the limit, so 299 letters and the mark make 300.
  EXPECT_EQ(clip(std::string(301, 'a')), std::string(299, 'a') + "\u2026");
  EXPECT_EQ(clip(std::string(2000, 'a')), std::string(299, 'a') + "\u2026");
  // Over 2000 characters the text is refused, not clipped.
  EXPECT_EQ(clip(std::string(2001, 'a')), std::nullopt);
  EXPECT_EQ(clip(std::string(301, 'a') + "\u00E9"), std::string(299, 'a') + "\u2026");
  EXPECT_EQ(clip(42), std::nullopt);
  EXPECT_EQ(clip("  "), std::nullopt);
  EXPECT_EQ(ResultWords::clipped(std::nullopt), std::nullopt);
}

TEST(ResultWords, DaysAndDeadlinesInTheLocale) {
  EXPECT_EQ(ResultWords::day(kMarch5, "en_US", "UTC"), "Mar 5");
  EXPECT_EQ(ResultWords::day(kMarch5, "en_GB", "UTC"), "5 Mar");
  // Kiritimati is 14 hours ahead of UTC, so 15:05 on the 5th is already 05:05 on the 6th there.
  EXPECT_EQ(ResultWords::day(kMarch5, "en_US", "Pacific/Kiritimati"), "Mar 6");

  const Date now = kMarch5;
  // The weekday form covers one day back to six days ahead, both ends included; one second beyond
  // either end switches to the date. Seconds are cut, not rounded: 15:04:59 shows as 15:04.
  const struct {
    const char* name;
    Date date;
    const char* words;
  } cases[] = {
      {"six days ahead", now + 6 * 24h, "Due Wed 15:05"},
      {"one day ago", now - 24h, "Due Wed 15:05"},
      {"a second past six days", now + 6 * 24h + 1s, "Due 11 Mar, 15:05"},
      {"a second before one day ago", now - 24h - 1s, "Due 4 Mar, 15:04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResultWords::due(c.date, now, "en_GB", "UTC"), c.words);
  }
}

TEST(ResultWords, YouSaidRepeatsTheAnswer) {
  EXPECT_EQ(ResultWords::youSaid("Done", std::nullopt, std::nullopt), "You said Done");
  // An empty reason still brings its colon and space; leaving them out takes a missing reason.
  EXPECT_EQ(ResultWords::youSaid("Not useful", "", std::nullopt), "You said Not useful: ");
  const std::string day = ResultWords::day(kMarch5, LocalizedDate::currentLocale(),
                                           LocalizedDate::currentTimeZone());
  EXPECT_FALSE(day.empty());
  EXPECT_EQ(ResultWords::youSaid("Not useful", "don't know them", kMarch5),
            "You said Not useful: don't know them, " + day);
}

}  // namespace
}  // namespace velto
