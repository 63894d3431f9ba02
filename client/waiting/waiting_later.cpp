#include "client/waiting/waiting_later.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <memory>
#include <optional>
#include <vector>

#include "client/core/localized_date.h"
#include "client/waiting/internal/later_in_zone.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr int kHour = 9;
constexpr int kDaysLooked = 4;

UDate toUDate(Date date) {
  return std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
}

Date fromUDate(UDate milliseconds) {
  return Date(std::chrono::duration_cast<Date::duration>(
      std::chrono::duration<double, std::milli>(milliseconds)));
}

// A calendar day: extended year, month (0-based) and day of the month.
using Day = std::array<std::int32_t, 3>;

// A Gregorian calendar in `zone`: a wall time that occurs twice is its earlier one, and one
// the clocks skip is the first time after the gap. None when ICU cannot make one.
std::unique_ptr<icu::GregorianCalendar> calendarIn(const icu::TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale::getRoot(), status);
  if (U_FAILURE(status)) return nullptr;
  calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  return calendar;
}

// The day of the instant the calendar is set to.
std::optional<Day> dayOf(const icu::Calendar& calendar) {
  UErrorCode status = U_ZERO_ERROR;
  const Day day{calendar.get(UCAL_EXTENDED_YEAR, status), calendar.get(UCAL_MONTH, status),
                calendar.get(UCAL_DATE, status)};
  if (U_FAILURE(status)) return std::nullopt;
  return day;
}

// Sets the calendar to `time`; the day there, or none.
std::optional<Day> dayAt(icu::Calendar& calendar, UDate time) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(time, status);
  if (U_FAILURE(status)) return std::nullopt;
  return dayOf(calendar);
}

// The instant of `hour`:`minute`:00.000 on `day`, or none.
std::optional<UDate> wallTime(icu::Calendar& calendar, const Day& day, int hour, int minute) {
  calendar.clear();
  calendar.set(UCAL_EXTENDED_YEAR, day[0]);
  calendar.set(UCAL_MONTH, day[1]);
  calendar.set(UCAL_DATE, day[2]);
  calendar.set(UCAL_HOUR_OF_DAY, hour);
  calendar.set(UCAL_MINUTE, minute);
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
  UErrorCode status = U_ZERO_ERROR;
  const UDate time = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return time;
}

// The 09:00 of today and the next three days that exist as 09:00 on their own day, in day
// order.
std::vector<UDate> candidates(icu::Calendar& calendar, Date now) {
  std::vector<UDate> found;
  const auto today = dayAt(calendar, toUDate(now));
  if (!today) return found;
  const auto startOfToday = wallTime(calendar, *today, 0, 0);
  if (!startOfToday) return found;
  for (int offset = 0; offset < kDaysLooked; ++offset) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(*startOfToday, status);
    calendar.add(UCAL_DATE, offset, status);
    if (U_FAILURE(status)) continue;
    const auto day = dayOf(calendar);
    if (!day) continue;
    const auto nine = wallTime(calendar, *day, kHour, 0);
    if (!nine || dayAt(calendar, *nine) != day) continue;
    status = U_ZERO_ERROR;
    // A skipped 09:00 comes back as the first time after the gap: that day has no 09:00.
    if (calendar.get(UCAL_HOUR_OF_DAY, status) != kHour || calendar.get(UCAL_MINUTE, status) != 0 ||
        U_FAILURE(status)) {
      continue;
    }
    found.push_back(*nine);
  }
  return found;
}

// Whether `time` is 09:00 in the calendar's zone.
bool isNine(icu::Calendar& calendar, Date time) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(toUDate(time), status);
  return U_SUCCESS(status) && calendar.get(UCAL_HOUR_OF_DAY, status) == kHour &&
         calendar.get(UCAL_MINUTE, status) == 0 && U_SUCCESS(status);
}

// The zone of the IANA id `id`. ICU makes an unknown id into "Etc/Unknown", which reads as
// UTC, so the id is looked up first and an unknown one refused.
std::unique_ptr<icu::TimeZone> knownZone(std::string_view id) {
  VELTO_REQUIRE(LocalizedDate::isKnownTimeZone(id), "a zone the time-zone database knows");
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
      icu::StringPiece(id.data(), static_cast<std::int32_t>(id.size())))));
}

}  // namespace

namespace waiting_internal {

Date laterUntil(Date now, const icu::TimeZone& zone) {
  const auto calendar = calendarIn(zone);
  Date result = now;
  if (calendar) {
    const std::vector<UDate> found = candidates(*calendar, now);
    if (!found.empty()) result = fromUDate(found.back());
    for (const UDate candidate : found) {
      if (fromUDate(candidate) - now >= WaitingLater::leastAhead) {
        result = fromUDate(candidate);
        break;
      }
    }
  }
  const auto ahead = result - now;
  VELTO_POST(ahead >= WaitingLater::leastAhead && ahead <= WaitingLater::mostAhead && calendar &&
                 isNine(*calendar, result),
             "09:00 there, an hour to a day and two hours ahead");
  return result;
}

std::string laterWords(Date until, Date now, const icu::TimeZone& zone) {
  const auto calendar = calendarIn(zone);
  std::optional<Day> untilDay;
  std::optional<Day> nowDay;
  if (calendar) {
    untilDay = dayAt(*calendar, toUDate(until));
    nowDay = dayAt(*calendar, toUDate(now));
  }
  const bool sameDay = nowDay.has_value() && untilDay == nowDay;
  std::string words(sameDay ? WaitingLater::thisMorning : WaitingLater::tomorrowMorning);
  VELTO_POST(words.starts_with("Back "), "the words of Later");
  return words;
}

}  // namespace waiting_internal

Date WaitingLater::until(Date now, std::string_view zone) {
  return waiting_internal::laterUntil(now, *knownZone(zone));
}

std::string WaitingLater::words(Date until, Date now, std::string_view zone) {
  return waiting_internal::laterWords(until, now, *knownZone(zone));
}

}  // namespace velto
