// NotificationPreferences: quiet hours and the pause, decided for a moment in the quiet
// hours' own time zone (ICU's Gregorian calendar, never the process's zone).
#include "client/home/notification_preferences.h"

#include <unicode/ucal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "client/core/date_time_text.h"
#include "client/core/localized_date.h"
#include "contract/check.h"

namespace velto {
namespace {

// Decides whether notices are quiet at a given instant. Account::quiet asks the pause first and
// then the quiet hours; QuietHours::covers turns the instant into a weekday and minute in the
// stored zone through ICU and compares them with the span.
constexpr std::int64_t kMinutesInADay = 24 * 60;

// Lets unique_ptr close the ICU calendar on each return path of dayAndMinute, the early ones
// included.
struct CalendarClose {
  void operator()(UCalendar* calendar) const noexcept { ucal_close(calendar); }
};

// The weekday (Monday 0 ... Sunday 6) and minute of the day of `date` in the Gregorian
// calendar of `timeZone`; a field ICU cannot give counts as Sunday or 0.
struct DayAndMinute {
  std::int64_t day = 6;
  std::int64_t minute = 0;
};

DayAndMinute dayAndMinute(Date date, std::string_view timeZone) {
  std::u16string zone;
  for (const char c : timeZone) zone.push_back(static_cast<unsigned char>(c));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCalendar, CalendarClose> calendar(
      ucal_open(reinterpret_cast<const UChar*>(zone.data()), static_cast<std::int32_t>(zone.size()),
                "en_US_POSIX", UCAL_GREGORIAN, &status));
  DayAndMinute at;
  if (U_FAILURE(status) || !calendar) return at;
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  ucal_setMillis(calendar.get(), static_cast<UDate>(milliseconds), &status);
  if (U_FAILURE(status)) return at;
  const auto field = [&](UCalendarDateFields which, std::int32_t otherwise) {
    UErrorCode fieldStatus = U_ZERO_ERROR;
    const std::int32_t value = ucal_get(calendar.get(), which, &fieldStatus);
    return U_SUCCESS(fieldStatus) ? value : otherwise;
  };
  const std::int32_t weekday = field(UCAL_DAY_OF_WEEK, UCAL_SUNDAY);  // Sunday 1 ... Saturday 7
  // Shifts ICU's numbering to Monday 0: Sunday 1 gives 6 % 7 = 6, Monday 2 gives 7 % 7 = 0,
  // Saturday 7 gives 12 % 7 = 5.
  at.day = (weekday + 5) % 7;
  at.minute = static_cast<std::int64_t>(field(UCAL_HOUR_OF_DAY, 0)) * 60 + field(UCAL_MINUTE, 0);
  return at;
}

bool holds(const std::vector<std::int64_t>& days, std::int64_t day) {
  return std::find(days.begin(), days.end(), day) != days.end();
}

}  // namespace

NotificationPreferences::QuietHours NotificationPreferences::QuietHours::make(
    std::vector<std::int64_t> days, std::int64_t startMinute, std::int64_t endMinute,
    std::string timeZone) {
  VELTO_PRE(!days.empty() && std::all_of(days.begin(), days.end(),
                                         [](std::int64_t day) { return day >= 0 && day <= 6; }),
            "weekdays from Monday (0) to Sunday (6)");
  VELTO_PRE(startMinute >= 0 && startMinute < kMinutesInADay && endMinute >= 0 &&
                endMinute < kMinutesInADay && startMinute != endMinute,
            "two different minutes of a day");
  VELTO_PRE(!timeZone.empty(), "a time zone");
  return NotificationQuietHours{std::move(days), startMinute, endMinute, std::move(timeZone)};
}

bool NotificationPreferences::QuietHours::covers(Date date) const {
  // Must come before dayAndMinute: ICU opens a calendar in GMT for a zone id it does not know
  // instead of failing, so the minute would be counted in the wrong zone.
  if (!LocalizedDate::isKnownTimeZone(timeZone)) return true;
  const DayAndMinute at = dayAndMinute(date, timeZone);
  if (startMinute < endMinute) {
    return holds(days, at.day) && at.minute >= startMinute && at.minute < endMinute;
  }
  if (holds(days, at.day) && at.minute >= startMinute) return true;
  // The morning part belongs to the day before, and adding 6 modulo 7 steps back one day without
  // going negative. With days {4}, start 1320 and end 420, Saturday 06:59 is day 5, minute 419: (5
  // + 6) % 7 = 4 is listed and 419 < 420, so it is quiet; at 07:00 it is not.
  return holds(days, (at.day + 6) % 7) && at.minute < endMinute;
}

std::optional<Date> NotificationPreferences::Account::pausedUntilDate() const {
  if (!pausedUntil) return std::nullopt;
  // Demands at least one fraction digit, so a text with whole seconds fails here and is left to
  // the second read.
  if (auto date = date_time_text::readDateTime(*pausedUntil, {.minFractionDigits = 1,
                                                              .maxFractionDigits = 9})) {
    return date;
  }
  return date_time_text::readDateTime(*pausedUntil, {});
}

bool NotificationPreferences::Account::quiet(Date date) const {
  // An instant equal to the pause's end is no longer paused. An ended or unreadable pause falls
  // through to the quiet hours.
  if (const auto until = pausedUntilDate(); until && *until > date) return true;
  return quietHours && quietHours->covers(date);
}

}  // namespace velto
