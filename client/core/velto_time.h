// The client's one reader of the timestamps that the server writes into its JSON answers,
// and the two fixed ISO-8601 styles that other areas also use to write a date.
//
// Not for timestamps inside ids (VeltoInstant) nor for showing dates to a person.
// Nothing here throws, logs or reports: a text that cannot be read gives none.
#ifndef VELTO_CLIENT_CORE_VELTO_TIME_H_
#define VELTO_CLIENT_CORE_VELTO_TIME_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"

namespace velto {

// A fixed ISO-8601 style in UTC: "2024-05-01T10:20:30.123Z" with fractional seconds,
// "2024-05-01T10:20:30Z" without. Immutable; safe to share between threads.
class ISO8601FormatStyle {
 public:
  constexpr explicit ISO8601FormatStyle(bool fractionalSeconds)
      : fractionalSeconds_(fractionalSeconds) {}

  // Whether the style writes and requires three fraction digits.
  [[nodiscard]] constexpr bool includesFractionalSeconds() const { return fractionalSeconds_; }

  // `date` in UTC, "T" between date and time, "Z" for the zone; with fractional seconds
  // the milliseconds, cut (never rounded up).
  [[nodiscard]] std::string format(Date date) const;

  // The instant of a text of the strict shape: "YYYY-MM-DDTHH:MM:SS", exactly ".fff" when
  // the style has fractional seconds (none otherwise), then "Z", "z", or an offset
  // "+HH:MM", "+HHMM", "-HH:MM" or "-HHMM". None for anything else and for impossible
  // dates or times (month 13, 30 February, hour 24).
  [[nodiscard]] std::optional<Date> parse(std::string_view text) const;

 private:
  bool fractionalSeconds_;
};

// Readers of server timestamps. All members are static, pure and thread-safe.
struct VeltoTime {
  // The style with milliseconds ("2024-05-01T10:20:30.123Z").
  static constexpr ISO8601FormatStyle fractionalStyle{true};
  // The style without fraction ("2024-05-01T10:20:30Z"); areas write dates with it.
  static constexpr ISO8601FormatStyle wholeStyle{false};

  // The date of a timestamp field: `text` trimmed of space separators (Zs) and tabs at
  // both ends (line breaks stay), then read by iso(). None when the trimmed text has fewer
  // than 10 or more than 64 characters.
  [[nodiscard]] static std::optional<Date> date(std::string_view text);

  // One ISO-8601 date-time, untrimmed and unbounded. The fraction after the first "." is
  // cut or padded to three digits; a text then of strictShape() is read by the two
  // styles (a whole number of milliseconds; none when both fail, as for month 13). Any
  // other text is read as an RFC 3339 date-time ("t"/"z" allowed, offsets "+HH:MM" up
  // to 23 hours), with fractional seconds or without.
  [[nodiscard]] static std::optional<Date> iso(std::string_view text);

  // Whether `text`'s bytes have the strict shape: four-digit year, "-", month, "-", day,
  // "T", hour 00-23, ":", minute 00-59, ":", second 00-59, optionally "." and exactly
  // three digits, then "Z", "z", or "+"/"-" and an offset HH:MM or HHMM (hours at most
  // 14, minutes at most 59). Year, month and day are not range-checked.
  [[nodiscard]] static bool strictShape(std::string_view text);

  // The decimal number spelled by the `count` bytes of `bytes` from `position`; none when
  // they run past the end or one is not "0"-"9". A count of 0 gives 0; counts above 18
  // (beyond a 64-bit value) give none.
  [[nodiscard]] static std::optional<std::int64_t> digitValue(std::string_view bytes,
                                                              std::size_t position,
                                                              std::size_t count);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_VELTO_TIME_H_
