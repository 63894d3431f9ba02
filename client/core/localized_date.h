// Dates and times in words for a person: the locale's best pattern for a skeleton of date
// fields ("MMMd" gives "Mar 5" in US English), formatted in a given time zone, over ICU.
//
// Not for the ISO-8601 texts the client reads and writes (date_time_text.h, velto_time.h).
#ifndef VELTO_CLIENT_CORE_LOCALIZED_DATE_H_
#define VELTO_CLIENT_CORE_LOCALIZED_DATE_H_

#include <string>
#include <string_view>

#include "client/core/date.h"

namespace velto {

// Locale-aware date formatting. All members are static, thread-safe and never throw; each
// call makes its own formatter.
struct LocalizedDate {
  // The process's locale as an ICU locale id ("en_US"), taken from the environment
  // (LC_ALL, LC_MESSAGES, LANG); "en_US_POSIX" for the C locale.
  [[nodiscard]] static std::string currentLocale();
  // The process's time zone as an IANA id ("Europe/Paris"), from TZ or the system's zone;
  // "Etc/Unknown" when none can be found (read as UTC).
  [[nodiscard]] static std::string currentTimeZone();
  // Whether the system's time-zone database (ICU's copy of tzdata) knows a zone by the id
  // `timeZone` ("Europe/Paris", "UTC"), looked up as a name, never as a file. Custom offsets
  // ("GMT+05:00") and unknown names are not zones it knows.
  [[nodiscard]] static bool isKnownTimeZone(std::string_view timeZone);

  // `date` in `timeZone` (an IANA id; an unknown id reads as UTC) with the best pattern of
  // `locale` for the date-field `skeleton` ("MMMd", "EEEjmm", "jmm": "j" takes the hour
  // cycle of the locale). Empty only when ICU cannot serve the locale at all.
  [[nodiscard]] static std::string format(Date date, std::string_view skeleton,
                                          std::string_view locale, std::string_view timeZone);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_LOCALIZED_DATE_H_
