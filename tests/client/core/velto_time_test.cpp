/*
 * Checks how timestamps are read from text and written back, with tables of texts and expected
 * instants in UTC. The strict shape is a question of form alone; iso() then asks the calendar, and
 * tries a looser RFC 3339 reading for texts that lack the strict shape. date() stands in front of
 * iso(): it trims blanks and bounds the length, so the tables run the same texts through both and
 * expect equal answers. Unreadable input comes back as an empty optional, not as an error.
 */
#include "client/core/velto_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velto {
namespace {

using namespace std::chrono;

// Builds an expected instant from calendar parts; parts left out count as zero, so utc(2024y / 5 /
// 1, 10h) is 10:00:00.000. The sum is in milliseconds and the cast brings it to the finer tick of
// Date without loss. sys_days does not check the day: 30 February would silently become 1 March,
// so pass days that exist.
Date utc(year_month_day day, hours h = {}, minutes m = {}, seconds s = {},
         milliseconds ms = {}) {
  return time_point_cast<Date::duration>(sys_days{day} + h + m + s + ms);
}

// The shape looks at ranges of the clock but not of the calendar: month 13 and day 45 pass, while
// hour 24, minute 60 and second 60 do not. A fraction has exactly three digits or is absent, a
// zone is required, and an offset may drop its colon but not reach 15 hours. The T must be a
// capital, though a small z is taken.
TEST(VeltoTime, StrictShape) {
  struct Case {
    const char* text;
    bool strict;
  };
  const std::vector<Case> cases = {
      {"2024-05-01T10:20:30Z", true},
      {"2024-05-01T10:20:30z", true},
      {"2024-05-01T10:20:30.123Z", true},
      {"2024-05-01T10:20:30+05:30", true},
      {"2024-05-01T10:20:30-0800", true},
      {"2024-05-01T10:20:30.123+14:00", true},
      {"2024-13-45T10:20:30Z", true},
      {"2024-05-01t10:20:30Z", false},
      {"2024-05-01T24:20:30Z", false},
      {"2024-05-01T10:60:30Z", false},
      {"2024-05-01T10:20:60Z", false},
      {"2024-05-01T10:20:30", false},
      {"2024-05-01T10:20:30.123", false},
      {"2024-05-01T10:20:30.12Z", false},
      {"2024-05-01T10:20:30.1234Z", false},
      {"2024-05-01T10:20:30+15:00", false},
      {"2024-05-01T10:20:30+05:60", false},
      {"2024-05-01T10:20:30+0530Z", false},
      {"2024-05-01T10:20:30+05-30", false},
      {"2024-05-01T10:20:30+5:30", false},
      {"2024-05-01T10:20:30 Z", false},
      {"2024-5-01T10:20:30Z", false},
      {"2024-05-01T10:20:3", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VeltoTime::strictShape(c.text), c.strict);
  }
}

// The arguments are the text, the start and the number of digits. Zero digits at the very end of
// the text give 0, but a start past the end gives none even when nothing is to be read.
TEST(VeltoTime, DigitValue) {
  EXPECT_EQ(VeltoTime::digitValue("12", 0, 2), 12);
  EXPECT_EQ(VeltoTime::digitValue("x123", 1, 3), 123);
  EXPECT_EQ(VeltoTime::digitValue("07", 0, 2), 7);
  EXPECT_EQ(VeltoTime::digitValue("12", 2, 0), 0);
  EXPECT_EQ(VeltoTime::digitValue("1", 0, 2), std::nullopt);
  EXPECT_EQ(VeltoTime::digitValue("12", 3, 0), std::nullopt);
  EXPECT_EQ(VeltoTime::digitValue("1a", 0, 2), std::nullopt);
  // Bytes outside ASCII are not digits. The literal is split in two because a hex escape takes in
  // all the hex digits that follow, so the "1" would otherwise become part of it.
  EXPECT_EQ(VeltoTime::digitValue("\xD9\xA1" "1", 0, 2), std::nullopt);
  // The start is the largest size_t, so start + 2 wraps around to 1, which is within the text. A
  // bounds check that adds first and compares afterwards would let this through.
  EXPECT_EQ(VeltoTime::digitValue("12", static_cast<std::size_t>(-1), 2), std::nullopt);
}

// Digits past the third are cut, not rounded: .9999 gives 999 ms and does not carry into the next
// second. Short fractions are filled up on the right, so .5 is 500 ms, and a lone dot counts as
// zero. The offset is subtracted to reach UTC: 04:30 at -05:30 is 10:00.
TEST(VeltoTime, IsoNormalisesTheFractionToMilliseconds) {
  const Date ten = utc(2024y / 5 / 1, 10h);
  struct Case {
    const char* text;
    std::optional<Date> expected;
  };
  const std::vector<Case> cases = {
      {"2024-05-01T10:00:00Z", ten},
      {"2024-05-01T10:00:00.000Z", ten},
      {"2024-05-01T10:00:00.Z", ten},
      {"2024-05-01T10:00:00.5Z", ten + 500ms},
      {"2024-05-01T10:00:00.123Z", ten + 123ms},
      {"2024-05-01T10:00:00.1234Z", ten + 123ms},
      {"2024-05-01T10:00:00.9999Z", ten + 999ms},
      {"2024-05-01T10:00:00.123456789012Z", ten + 123ms},
      {"2024-05-01T10:00:00z", ten},
      {"2024-05-01T12:00:00+02:00", ten},
      {"2024-05-01T12:00:00+0200", ten},
      {"2024-05-01T04:30:00.250-0530", ten + 250ms},
      {"1969-12-31T23:59:59.999Z", Date{} - 1ms},
      {"2024-02-29T10:00:00Z", utc(2024y / 2 / 29, 10h)},
      // Strict shape that no calendar has: none, whatever the fallback might say.
      {"2024-13-01T10:00:00Z", std::nullopt},
      {"2024-02-30T10:00:00.000Z", std::nullopt},
      {"2023-02-29T10:00:00Z", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VeltoTime::iso(c.text), c.expected);
    // Each text is of a length that date() passes on to iso() untrimmed.
    EXPECT_EQ(VeltoTime::date(c.text), c.expected);
  }
}

// A small t fails the strict shape yet is read here, and so is an offset of +15:00, which puts the
// instant at 19:00 on the day before. The same offset without its colon is refused, because that
// spelling is known to the strict shape alone and there 15 hours is out of range.
TEST(VeltoTime, IsoFallsBackToRFC3339ForOtherTexts) {
  const Date ten = utc(2024y / 5 / 1, 10h);
  struct Case {
    const char* text;
    std::optional<Date> expected;
  };
  const std::vector<Case> cases = {
      {"2024-05-01t10:00:00Z", ten},
      {"2024-05-01t10:00:00.5Z", ten + 500ms},
      {"2024-05-01t10:00:00.000Z", ten},
      {"2024-05-01T24:00:00.000Z", std::nullopt},
      {"2024-05-01T10:00:00.1x3Z", std::nullopt},
      {"2024-05-01T10:00:00.12ZZ", std::nullopt},
      {"2024-05-01T10:00:0x.123Z", std::nullopt},
      {"2024-05-01 10:00:00.123Z", std::nullopt},
      {"2024-05-01T10:00:00+15:00", ten - 15h},
      {"2024-05-01T24:00:00Z", std::nullopt},
      {"2024-05-01T10:00:00", std::nullopt},
      {"2024-05-01T10:00:00+1500", std::nullopt},
      {"2024-05-01", std::nullopt},
      {".2024-05-01T10:00:00Z", std::nullopt},
      {"2024-05-01T10:00:00.\u0661\u0662\u0663Z", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VeltoTime::iso(c.text), c.expected);
    // Each text is of a length that date() passes on to iso() untrimmed.
    EXPECT_EQ(VeltoTime::date(c.text), c.expected);
  }
}

TEST(VeltoTime, DateTrimsSpacesAndTabsAndBoundsTheLength) {
  const Date ten = utc(2024y / 5 / 1, 10h, {}, {}, 123ms);
  EXPECT_EQ(VeltoTime::date(" \t2024-05-01T10:00:00.123Z\u00A0\u3000 "), ten);
  // A line break is not trimmed, reaches the reader and spoils the text.
  EXPECT_EQ(VeltoTime::date("2024-05-01T10:00:00.123Z\n"), std::nullopt);
  EXPECT_EQ(VeltoTime::iso("2024-05-01T10:00:00.123Z\n"), std::nullopt);
  // Ten characters pass the bound but no reader takes a bare date; nine stop at once.
  EXPECT_EQ(VeltoTime::date("2024-05-01"), std::nullopt);
  EXPECT_EQ(VeltoTime::date("  2024-05-0  "), std::nullopt);

  // 21 fixed characters around the fraction: 43 digits make 64 characters, 44 make 65.
  const std::string longest = "2024-05-01T10:00:00." + std::string(43, '1') + "Z";
  // Guards the arithmetic of the next check: with another length it would no longer sit on the
  // upper bound.
  ASSERT_EQ(longest.size(), 64u);
  EXPECT_EQ(VeltoTime::date(longest), utc(2024y / 5 / 1, 10h, {}, {}, 111ms));
  const std::string tooLong = "2024-05-01T10:00:00." + std::string(44, '1') + "Z";
  EXPECT_EQ(VeltoTime::date(tooLong), std::nullopt);
  // The bound belongs to date(); iso() has none at this length and cuts the 44 digits to 111 ms as
  // usual.
  EXPECT_EQ(VeltoTime::iso(tooLong), utc(2024y / 5 / 1, 10h, {}, {}, 111ms));
}

// A point in time is held in nanoseconds, so only years of about 1678 to 2262 fit; a
// timestamp beyond them reads as none instead of wrapping around.
TEST(VeltoTime, TimesBeyondWhatADateHoldsReadAsNone) {
  // A count of nanoseconds that wrapped would repeat about every 584 years and land on an
  // ordinary-looking date within the range, so an overflow could not be noticed from the result.
  for (const char* text : {"4048-05-01T10:20:30Z", "4048-05-01T10:20:30.123+02:00",
                           "1200-01-01T00:00:00Z", "9999-12-31T23:59:59.999Z"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(VeltoTime::iso(text), std::nullopt);
    EXPECT_EQ(VeltoTime::date(text), std::nullopt);
  }
  // Adding zero nanoseconds turns the count of days into the tick that Date uses, so both sides
  // compare in the same unit.
  EXPECT_EQ(VeltoTime::iso("2262-01-01T00:00:00Z"),
            sys_days{year{2262} / 1 / 1} + nanoseconds{0});
  EXPECT_EQ(VeltoTime::iso("1700-01-01T00:00:00Z"),
            sys_days{year{1700} / 1 / 1} + nanoseconds{0});
}

TEST(VeltoTime, StylesWriteAndReadUTC) {
  // The extra 999 microseconds show that formatting cuts: 123.999 ms is written as .123, not as
  // .124.
  const Date when = utc(2024y / 5 / 1, 10h, 20min, 30s, 123ms) + 999us;
  EXPECT_EQ(VeltoTime::fractionalStyle.format(when), "2024-05-01T10:20:30.123Z");
  EXPECT_EQ(VeltoTime::wholeStyle.format(when), "2024-05-01T10:20:30Z");
  EXPECT_EQ(VeltoTime::fractionalStyle.format(Date{} - 1ms), "1969-12-31T23:59:59.999Z");
  // Before the epoch the cut goes down to the earlier second. Rounding towards zero would give
  // 1970-01-01T00:00:00Z instead.
  EXPECT_EQ(VeltoTime::wholeStyle.format(Date{} - 1ms), "1969-12-31T23:59:59Z");

  // The expected value takes off what the text cannot carry: 999 us for the millisecond style, and
  // the full 123,999 us for the whole-second style.
  EXPECT_EQ(VeltoTime::fractionalStyle.parse("2024-05-01T10:20:30.123Z"), when - 999us);
  EXPECT_EQ(VeltoTime::wholeStyle.parse("2024-05-01T10:20:30Z"), when - 123999us);
  // Unlike iso(), a style reads nothing but its own form: a missing fraction fails one, a present
  // fraction fails the other.
  EXPECT_EQ(VeltoTime::fractionalStyle.parse("2024-05-01T10:20:30Z"), std::nullopt);
  EXPECT_EQ(VeltoTime::wholeStyle.parse("2024-05-01T10:20:30.123Z"), std::nullopt);
  EXPECT_EQ(VeltoTime::wholeStyle.parse(VeltoTime::wholeStyle.format(when)),
            utc(2024y / 5 / 1, 10h, 20min, 30s));
}

}  // namespace
}  // namespace velto
