/*
 * Turns fixed-position date-time texts into `Date` values and back. Both readers take the calendar
 * day from the same helper and finish in `toDate`, which refuses instants the clock can't hold.
 * Readers report a bad text as none; they check lengths before indexing and digits before doing
 * arithmetic. The writer works the other way, splitting an instant into a UTC day and a time of
 * day. No state is kept between calls.
 */
#include "client/core/date_time_text.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace velto::date_time_text {
namespace {

// The value of `count` ASCII digits at `at`, or -1.
int digits(std::string_view text, std::size_t at, std::size_t count) {
  // Subtracting after the first test keeps the bounds check from wrapping, as `at + count` could.
  if (at > text.size() || count > text.size() - at) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// `Date` counts nanoseconds in 64 bits, so it holds about 1677-09-21 to 2262-04-11. A text
// outside that span reads as none rather than overflowing.
std::optional<Date> toDate(std::chrono::sys_seconds seconds, std::int64_t nanos) {
  using namespace std::chrono;
  // The bounds sit a whole second inside the clock's limits, so neither the conversion to
  // nanoseconds nor adding a fraction of up to 999,999,999 ns can overflow.
  constexpr auto earliest = floor<std::chrono::seconds>(Date::min()) + std::chrono::seconds{1};
  constexpr auto latest = floor<std::chrono::seconds>(Date::max()) - std::chrono::seconds{1};
  if (seconds < earliest || seconds > latest) return std::nullopt;
  return time_point_cast<Date::duration>(seconds) + duration_cast<Date::duration>(nanoseconds{nanos});
}

// Checks only the first ten characters and ignores what follows; callers must check the total
// length themselves.
std::optional<std::chrono::sys_days> readDay(std::string_view text) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const int year = digits(text, 0, 4);
  const int month = digits(text, 5, 2);
  const int day = digits(text, 8, 2);
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // Checks the day against its month and leap years: 2024-02-29 passes, 2023-02-29 doesn't.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days{date};
}

}  // namespace

std::optional<Date> readDateTime(std::string_view text, const DateTimeForm& form) {
  const auto day = readDay(text);
  // Nineteen characters of date and time plus at least one for the zone; this makes every fixed
  // index below valid, up to `text[19]`.
  if (!day || text.size() < 20) return std::nullopt;
  const char t = text[10];
  if (!(t == 'T' || (form.lowerCaseT && t == 't'))) return std::nullopt;
  if (text[13] != ':' || text[16] != ':') return std::nullopt;
  const int hour = digits(text, 11, 2);
  const int minute = digits(text, 14, 2);
  const int second = digits(text, 17, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }

  std::size_t at = 19;
  std::int64_t nanos = 0;
  std::size_t fractionDigits = 0;
  if (text[at] == '.') {
    ++at;
    // The first digit is worth 100,000,000 ns, so ".12" gives 100,000,000 + 20,000,000. After nine
    // digits the scale reaches 0, so further digits count toward the form's limits but add
    // nothing.
    std::int64_t scale = 100000000;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      nanos += (text[at] - '0') * scale;
      scale /= 10;
      ++at;
      ++fractionDigits;
    }
    // A bare "." is refused even when the form asks for no fraction digits.
    if (fractionDigits == 0) return std::nullopt;
  }
  if (fractionDigits < form.minFractionDigits || fractionDigits > form.maxFractionDigits) {
    return std::nullopt;
  }

  int offsetMinutes = 0;
  if (at >= text.size()) return std::nullopt;
  const char zone = text[at];
  if (zone == 'Z' || (form.lowerCaseZ && zone == 'z')) {
    if (at + 1 != text.size()) return std::nullopt;
  } else if (zone == '+' || zone == '-') {
    const std::size_t left = text.size() - at - 1;
    // Both stay -1 unless the remaining length matches an accepted spelling exactly, so the range
    // check below also rejects trailing text.
    int offsetHour = -1;
    int offsetMinute = -1;
    if (left == 5 && text[at + 3] == ':') {
      offsetHour = digits(text, at + 1, 2);
      offsetMinute = digits(text, at + 4, 2);
    } else if (left == 4 && form.offsetWithoutColon) {
      offsetHour = digits(text, at + 1, 2);
      offsetMinute = digits(text, at + 3, 2);
    }
    if (offsetHour < 0 || offsetHour > 23 || offsetMinute < 0 || offsetMinute > 59) {
      return std::nullopt;
    }
    offsetMinutes = (offsetHour * 60 + offsetMinute) * (zone == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }

  using namespace std::chrono;
  // The offset is subtracted to reach UTC: 12:20:30+02:00 becomes 10:20:30, and the day may change
  // too.
  const sys_seconds local = *day + hours{hour} + minutes{minute} + seconds{second};
  return toDate(local - minutes{offsetMinutes}, nanos);
}

std::optional<Date> readFullDate(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  const auto day = readDay(text);
  if (!day) return std::nullopt;
  return toDate(*day, 0);
}

std::string writeDateTime(Date date, bool milliseconds) {
  using namespace std::chrono;
  // `floor` rather than a cast, which would round times before 1970 toward the future: 1 ns before
  // the epoch prints as 1969-12-31T23:59:59.999Z. It also keeps `ms - day` from being negative.
  const auto ms = floor<std::chrono::milliseconds>(date);
  const auto day = floor<days>(ms);
  const year_month_day ymd{day};
  const hh_mm_ss time{ms - day};
  char buffer[48];
  const int year = static_cast<int>(ymd.year());
  const int written =
      milliseconds
          ? std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", year,
                          static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                          static_cast<int>(time.hours().count()),
                          static_cast<int>(time.minutes().count()),
                          static_cast<int>(time.seconds().count()),
                          static_cast<int>(time.subseconds().count()))
          : std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", year,
                          static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                          static_cast<int>(time.hours().count()),
                          static_cast<int>(time.minutes().count()),
                          static_cast<int>(time.seconds().count()));
  return std::string(buffer, written > 0 ? static_cast<std::size_t>(written) : 0);
}

}  // namespace velto::date_time_text
