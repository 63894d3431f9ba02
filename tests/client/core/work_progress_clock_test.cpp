/*
 * Checks an estimate of the server's time that is built from HTTP date headers. observe() ties a
 * header's date to the continuous clock's reading at that moment, and now() adds the time passed
 * since then. A later header may move the estimate forwards but not back, and the estimate counts
 * as recent until the anchor is more than 90 seconds old. The tests drive a manual clock, so the
 * passing of time is exact and needs no waiting.
 */
#include "client/core/work_progress_clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "client/core/clock.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using namespace std::chrono_literals;

// Sun, 06 Nov 1994 08:49:37 GMT
constexpr Date k1994{std::chrono::seconds(784111777)};
// Exactly 29 characters; the length test further down pads it on that assumption.
constexpr const char* k1994Header = "Sun, 06 Nov 1994 08:49:37 GMT";

// After each test the teardown fails it if any contract violation was recorded, so odd headers
// must be handled without breaking a contract. The member time has to stay declared before clock,
// because members are initialised in that order and clock takes the pointer.
class WorkProgressClockTest : public ContractRecorderTest {
 protected:
  void TearDown() override { EXPECT_THAT(contracts.violations(), ::testing::IsEmpty()); }

  std::shared_ptr<ManualClock> time = std::make_shared<ManualClock>();
  WorkProgressClock clock{time};
};

TEST(WorkProgressClockParse, ReadsOnlyTheIMFFixdateForm) {
  struct Case {
    const char* text;
    std::optional<Date> date;
  };
  // The two dates in April 2262 sit on either side of the limit. A signed 64-bit count of
  // nanoseconds ends near 9,223,372,036 seconds: 11 April starts at 9,223,286,400 and fits, while
  // 12 April starts at 9,223,372,800 and does not.
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", k1994},
      {"Mon, 06 Nov 1994 08:49:37 GMT", k1994},  // the day name is not cross-checked
      {" \tSun, 06 Nov 1994 08:49:37 GMT\t ", k1994},
      {"Thu, 01 Jan 1970 00:00:00 GMT", Date{}},
      {"Wed, 31 Dec 1969 23:59:59 GMT", Date{} - 1s},
      {"Tue, 29 Feb 2028 23:59:59 GMT", Date{std::chrono::seconds(1835481599)}},
      {"Fri, 11 Apr 2262 00:00:00 GMT", Date{std::chrono::seconds(9223286400)}},
      {"Sat, 12 Apr 2262 00:00:00 GMT", std::nullopt},  // beyond what Date holds
      {"Fri, 31 Dec 9999 23:59:59 GMT", std::nullopt},
      {"Sun, 30 Feb 2025 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:60:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:60 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 06 nov 1994 08:49:37 GMT", std::nullopt},
      {"sun, 06 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 GMT+1", std::nullopt},
      {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
      {"Sun Nov  6 08:49:37 1994", std::nullopt},
      {"1994-11-06T08:49:37Z", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:3x GMT", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WorkProgressClock::parseHTTPDate(c.text), c.date);
  }
}

TEST_F(WorkProgressClockTest, NewClockHasNoEstimate) {
  EXPECT_EQ(clock.now(), std::nullopt);
  EXPECT_FALSE(clock.recent());
}

TEST_F(WorkProgressClockTest, EstimateMovesOnWithTheContinuousClockAndIsRecentFor90Seconds) {
  clock.observe(k1994Header);
  EXPECT_EQ(clock.now(), k1994);
  EXPECT_TRUE(clock.recent());
  time->setWallTime(Date{});  // the device's time does not matter
  time->advance(90s);
  EXPECT_EQ(clock.now(), k1994 + 90s);
  EXPECT_TRUE(clock.recent()) << "90 seconds exactly is recent";
  time->advance(1ns);
  EXPECT_FALSE(clock.recent());
  // Losing recency does not stop the estimate; it keeps moving with the clock.
  EXPECT_EQ(clock.now(), k1994 + 90s + 1ns);
}

TEST_F(WorkProgressClockTest, LaterHeadersMoveOnlyForwards) {
  struct Case {
    const char* name;
    const char* header;  // observed 10 s after the 1994 anchor
    Date expected;       // the estimate right after
  };
  // Ten seconds after the anchor the estimate is 08:49:47. A header of 08:50:00 is 23 seconds past
  // the 08:49:37 anchor and wins, while 08:49:46 leaves the estimate where it is.
  const Case cases[] = {
      {"one second behind re-anchors at the estimate", "Sun, 06 Nov 1994 08:49:46 GMT", k1994 + 10s},
      {"ahead moves forward", "Sun, 06 Nov 1994 08:50:00 GMT", k1994 + 23s},
      {"equal to the estimate", "Sun, 06 Nov 1994 08:49:47 GMT", k1994 + 10s},
      {"far behind is ignored", "Sun, 06 Nov 1994 08:00:00 GMT", k1994 + 10s},
      {"not a date is ignored", "1994-11-06T08:49:47Z", k1994 + 10s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh clock for each row keeps an earlier header from shifting the next row's estimate.
    auto fresh = std::make_shared<ManualClock>();
    WorkProgressClock server(fresh);
    server.observe(k1994Header);
    fresh->advance(10s);
    server.observe(c.header);
    EXPECT_EQ(server.now(), c.expected);
  }
}

TEST_F(WorkProgressClockTest, HeaderMoreThanOneSecondBehindLeavesTheAnchorAsItWas) {
  clock.observe(k1994Header);
  time->advance(1500ms);
  clock.observe(k1994Header);  // 1.5 s behind the estimate
  time->advance(89s);
  // The anchor is now 1.5 + 89 = 90.5 seconds old. Had the second header renewed it, its age would
  // be 89 seconds and still recent.
  EXPECT_FALSE(clock.recent()) << "the anchor was not renewed";
  EXPECT_EQ(clock.now(), k1994 + 90500ms);

  // Goes back to 1.5 seconds after the anchor, where the same header is again too far behind and a
  // missing header changes nothing.
  time->advance(-89s);
  clock.observe("Sun, 06 Nov 1994 08:49:37 GMT");
  clock.observe(std::nullopt);
  EXPECT_EQ(clock.now(), k1994 + 1500ms);
}

TEST_F(WorkProgressClockTest, ReRunningWithinOneSecondRenewsTheAnchor) {
  clock.observe(k1994Header);
  time->advance(60s);
  // The estimate stands at 08:50:37. The anchor is renewed at the estimate and not at the header,
  // so a minute later its age is 60 seconds and the time reads 120 seconds on, not 119.
  clock.observe("Sun, 06 Nov 1994 08:50:36 GMT");  // exactly one second behind
  time->advance(60s);
  EXPECT_TRUE(clock.recent());
  EXPECT_EQ(clock.now(), k1994 + 120s);
}

TEST_F(WorkProgressClockTest, HeaderIsBoundedTo80Characters) {
  const std::string padded80 = std::string(k1994Header) + std::string(80 - 29, ' ');
  const std::string padded81 = padded80 + " ";
  // The bound counts the padding: trimmed, this text would be a good date, but at 81 characters it
  // is dropped. It goes first, while no estimate exists that could hide a wrong acceptance.
  clock.observe(padded81);
  EXPECT_EQ(clock.now(), std::nullopt);
  clock.observe(padded80);
  EXPECT_EQ(clock.now(), k1994);
}

// parseHTTPDate reads the date in 1969, so it is observe() that turns it away. The epoch itself is
// a real estimate and must not be confused with having none.
TEST_F(WorkProgressClockTest, AcceptsTheEpochAndIgnoresEarlierDates) {
  clock.observe("Wed, 31 Dec 1969 23:59:59 GMT");
  EXPECT_EQ(clock.now(), std::nullopt);
  clock.observe("Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(clock.now(), Date{});
}

// A negative elapsed time is taken as zero, so the estimate rests at the anchor instead of falling
// five seconds before it.
TEST_F(WorkProgressClockTest, ContinuousClockGoingBackCountsAsNoTime) {
  clock.observe(k1994Header);
  time->advance(-5s);
  EXPECT_EQ(clock.now(), k1994);
  EXPECT_TRUE(clock.recent());
}

}  // namespace
}  // namespace velto
