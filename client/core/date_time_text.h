// Fixed-position readers and a writer of ISO-8601 date-time texts in the RFC 3339 family
// ("2024-05-01T10:20:30.123Z", "2024-05-01T12:20:30+02:00", "2024-05-01"), shared by
// the client's timestamp readers.
//
// Not the entry for server timestamps: use VeltoTime::date or VeltoInstant::parse, which
// decide which of these forms to try. No time zones by name, no week or ordinal dates.
#ifndef VELTO_CLIENT_CORE_DATE_TIME_TEXT_H_
#define VELTO_CLIENT_CORE_DATE_TIME_TEXT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"

namespace velto::date_time_text {

// Which spellings a date-time reader accepts beyond "YYYY-MM-DDTHH:MM:SS" and "Z".
struct DateTimeForm {
  // Fraction digits after the seconds: at least this many ("." required when above 0)...
  std::size_t minFractionDigits = 0;
  // ...and at most this many (0: no "." allowed). Digits past the ninth are read but
  // dropped (the clock counts nanoseconds).
  std::size_t maxFractionDigits = 0;
  // "t" for "T" between date and time.
  bool lowerCaseT = false;
  // "z" for "Z".
  bool lowerCaseZ = false;
  // "+HHMM" besides "+HH:MM".
  bool offsetWithoutColon = false;
};

// The instant that `text` names, read as a whole in `form`: date with "-", "T", time with
// ":", the fraction the form allows, then "Z" or an offset "+HH:MM"/"-HH:MM" (hours 00-23,
// minutes 00-59). None for anything else, for an impossible date (month 13, 30 February)
// or time (hour 24, second 60), and for any text left over.
[[nodiscard]] std::optional<Date> readDateTime(std::string_view text, const DateTimeForm& form);

// Midnight UTC of the day that `text` names as exactly "YYYY-MM-DD"; none for anything
// else or an impossible date.
[[nodiscard]] std::optional<Date> readFullDate(std::string_view text);

// `date` in UTC as "YYYY-MM-DDTHH:MM:SSZ", or with milliseconds "YYYY-MM-DDTHH:MM:SS.mmmZ".
// Sub-second parts are cut toward the past, never rounded up.
[[nodiscard]] std::string writeDateTime(Date date, bool milliseconds);

}  // namespace velto::date_time_text

#endif  // VELTO_CLIENT_CORE_DATE_TIME_TEXT_H_
