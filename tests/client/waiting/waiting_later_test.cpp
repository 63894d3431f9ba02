#include "client/waiting/waiting_later.h"

#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/core/velto_time.h"
#include "client/waiting/internal/later_in_zone.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using waiting_internal::laterUntil;
using waiting_internal::laterWords;

constexpr std::int32_t kHourMs = 3'600'000;

// Zones no database holds, with clocks that skip or repeat 09:00, go through the ICU form of
// WaitingLater; the zone ids through WaitingLater itself.

// A zone of UTC in winter and UTC+`savingMinutes` in summer: the clocks go forward on 10
// March at `forwardAt` and back on 3 November at `backAt` (both wall times, in hours), every
// year.
std::unique_ptr<icu::TimeZone> customZone(const char* id, double forwardAt, double backAt,
                                          int savingMinutes = 60) {
  UErrorCode status = U_ZERO_ERROR;
  auto zone = std::make_unique<icu::SimpleTimeZone>(
      0, icu::UnicodeString(id), UCAL_MARCH, 10, 0, static_cast<std::int32_t>(forwardAt * kHourMs),
      icu::SimpleTimeZone::WALL_TIME, UCAL_NOVEMBER, 3, 0,
      static_cast<std::int32_t>(backAt * kHourMs), icu::SimpleTimeZone::WALL_TIME,
      savingMinutes * 60'000, status);
  EXPECT_TRUE(U_SUCCESS(status));
  return zone;
}

std::unique_ptr<icu::TimeZone> namedZone(const char* id) {
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(id));
}

Date at(const char* iso) { return *VeltoTime::date(iso); }

struct LaterCase {
  const char* name;
  const icu::TimeZone* zone;
  const char* now;
  const char* until;
  std::string_view words;
};

TEST(WaitingLater, NineOClockWhereThePersonIsAtLeastAnHourAhead) {
  ScopedContractRecorder contracts;
  const auto utc = namedZone("Etc/UTC");
  const auto tokyo = namedZone("Asia/Tokyo");
  // 09:00 on 3 November occurs twice (the clocks go back at 10:00); the summer one is 08:00Z.
  const auto repeated = customZone("Test/RepeatedNine", 2, 10);
  // The clocks go back at 02:00 on 3 November: a 25-hour day.
  const auto longDay = customZone("Test/LongDay", 2, 2);
  const LaterCase cases[] = {
      {"just after midnight", utc.get(), "2026-01-02T00:10:00Z", "2026-01-02T09:00:00Z",
       WaitingLater::thisMorning},
      {"an hour and a second ahead", utc.get(), "2026-01-02T07:59:59Z",
       "2026-01-02T09:00:00Z", WaitingLater::thisMorning},
      {"exactly an hour ahead", utc.get(), "2026-01-02T08:00:00Z", "2026-01-02T09:00:00Z",
       WaitingLater::thisMorning},
      {"under an hour ahead", utc.get(), "2026-01-02T08:00:01Z", "2026-01-03T09:00:00Z",
       WaitingLater::tomorrowMorning},
      {"late in the evening", utc.get(), "2026-01-02T23:30:00Z", "2026-01-03T09:00:00Z",
       WaitingLater::tomorrowMorning},
      {"the end of a month", utc.get(), "2026-01-31T08:30:00Z", "2026-02-01T09:00:00Z",
       WaitingLater::tomorrowMorning},
      {"a leap day", utc.get(), "2028-02-28T12:00:00Z", "2028-02-29T09:00:00Z",
       WaitingLater::tomorrowMorning},
      {"the end of a year", utc.get(), "2026-12-31T23:30:00Z", "2027-01-01T09:00:00Z",
       WaitingLater::tomorrowMorning},
      // The same instant is past 09:00 in Tokyo (09:10 there).
      {"another zone", tokyo.get(), "2026-01-02T00:10:00Z", "2026-01-03T00:00:00Z",
       WaitingLater::tomorrowMorning},
      {"a repeated 09:00 takes the first", repeated.get(), "2026-11-02T23:10:00Z",
       "2026-11-03T08:00:00Z", WaitingLater::thisMorning},
      {"past the first of a repeated 09:00", repeated.get(), "2026-11-03T07:30:00Z",
       "2026-11-04T09:00:00Z", WaitingLater::tomorrowMorning},
      // 08:00:01 summer time, then a 25-hour day: 26 hours less a second ahead.
      {"over a 25-hour day", longDay.get(), "2026-11-02T07:00:01Z", "2026-11-03T09:00:00Z",
       WaitingLater::tomorrowMorning},
  };
  for (const LaterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Date until = laterUntil(at(c.now), *c.zone);
    EXPECT_EQ(until, at(c.until));
    EXPECT_EQ(laterWords(until, at(c.now), *c.zone), c.words);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingLater, ADayWithoutNineOClockIsPassedOver) {
  // The clocks jump from 09:00 to 10:00 on 10 March; from 08:45 to 09:15 in the second zone.
  const auto skipped = customZone("Test/SkippedNine", 9, 2);
  const auto halfHour = customZone("Test/HalfHour", 8.75, 2, 30);
  const LaterCase cases[] = {
      {"an hour skipped", skipped.get(), "2026-03-10T00:10:00Z", "2026-03-11T08:00:00Z",
       WaitingLater::tomorrowMorning},
      {"half an hour skipped", halfHour.get(), "2026-03-10T00:10:00Z", "2026-03-11T08:30:00Z",
       WaitingLater::tomorrowMorning},
  };
  for (const LaterCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedContractRecorder contracts;
    const Date until = laterUntil(at(c.now), *c.zone);
    EXPECT_EQ(until, at(c.until));
    EXPECT_EQ(laterWords(until, at(c.now), *c.zone), c.words);
    // More than a day and two hours ahead: the moment is kept and the rule reported.
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolation(ContractKind::postcondition,
                                        "09:00 there, an hour to a day and two hours ahead",
                                        "waiting_later.cpp")));
  }
}

TEST(WaitingLater, TakesTheZoneByItsId) {
  ScopedContractRecorder contracts;
  const Date now = at("2026-01-02T00:10:00Z");  // 09:10 in Tokyo, 01:10 in Paris
  EXPECT_EQ(WaitingLater::until(now, "Asia/Tokyo"), at("2026-01-03T00:00:00Z"));
  EXPECT_EQ(WaitingLater::until(now, "Europe/Paris"), at("2026-01-02T08:00:00Z"));
  // An old alias is the zone it names.
  EXPECT_EQ(WaitingLater::until(now, "Japan"), at("2026-01-03T00:00:00Z"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingLater, WordsSayOnlyWhetherItIsTheSameDay) {
  ScopedContractRecorder contracts;
  const Date now = at("2026-01-02T05:00:00Z");  // 06:00 in Paris
  EXPECT_EQ(WaitingLater::words(at("2026-01-02T22:59:59Z"), now, "Europe/Paris"),
            "Back this morning");
  EXPECT_EQ(WaitingLater::words(at("2026-01-02T23:00:00Z"), now, "Europe/Paris"),
            "Back tomorrow morning");
  EXPECT_EQ(WaitingLater::words(at("2026-01-09T08:00:00Z"), now, "Europe/Paris"),
            "Back tomorrow morning");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingLater, AZoneTheDatabaseDoesNotKnowIsRefused) {
  // ICU reads an id it does not know as UTC; none of these may pass as UTC.
  const Date now = at("2026-01-02T00:10:00Z");
  for (const char* zone : {"Mars/Olympus", "", "GMT+05:00", "Europe/Paris ", "Etc/Unknown"}) {
    SCOPED_TRACE(zone);
    ScopedContractRecorder contracts;
    EXPECT_THAT([&] { (void)WaitingLater::until(now, zone); }, Throws<UnexpectedFailure>());
    EXPECT_THAT([&] { (void)WaitingLater::words(now, now, zone); }, Throws<UnexpectedFailure>());
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolation(ContractKind::precondition,
                                        "a zone the time-zone database knows",
                                        "waiting_later.cpp"),
                            IsViolation(ContractKind::precondition,
                                        "a zone the time-zone database knows",
                                        "waiting_later.cpp")));
  }
}

}  // namespace
}  // namespace velto
