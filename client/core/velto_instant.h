// The reader of Core timestamps in ids and records that the shared id checks use:
// RFC 3339 internet date-times (fraction dropped) and bare full dates.
//
// Not the reader of timestamp fields in server JSON (that is VeltoTime::date, which keeps
// milliseconds); not a writer of dates.
#ifndef VELTO_CLIENT_CORE_VELTO_INSTANT_H_
#define VELTO_CLIENT_CORE_VELTO_INSTANT_H_

#include <optional>
#include <string_view>

#include "client/core/date.h"

namespace velto {

// Core timestamps. Pure and thread-safe.
struct VeltoInstant {
  // The instant a Core timestamp names, or none. None for no text and for texts of fewer
  // than 10 or more than 64 characters. Every fraction of seconds that follows
  // "HH:MM:SS" is dropped (not rounded); the rest must then be an internet date-time
  // ("2024-05-01T10:20:30Z", "...+02:00"; "t" and "z" in lower case too) or a bare
  // "YYYY-MM-DD", read as midnight UTC. Impossible dates and times give none.
  [[nodiscard]] static std::optional<Date> parse(std::optional<std::string_view> text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_VELTO_INSTANT_H_
