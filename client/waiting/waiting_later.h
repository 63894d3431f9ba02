// WaitingLater: when a snoozed waiting card comes back (09:00 the next morning where the
// person is, at least an hour ahead) and how that moment is said on the button.
//
// Not the snooze itself (WaitingAPI::answer sends it). All calendar work is done in a
// Gregorian calendar of the zone given by its IANA id ("Europe/Berlin"), never in the
// process's own zone.
#ifndef VELTO_CLIENT_WAITING_WAITING_LATER_H_
#define VELTO_CLIENT_WAITING_WAITING_LATER_H_

#include <chrono>
#include <string>
#include <string_view>

#include "client/core/date.h"

namespace velto {

// The moment a snoozed card comes back, and its words. Static members only; pure functions
// of their arguments (no clock is read), safe on any thread. `zone` is an IANA id the
// system's time-zone database knows (LocalizedDate::isKnownTimeZone); any other id, custom
// offsets ("GMT+05:00") included, breaks "a zone the time-zone database knows" and the
// call throws UnexpectedFailure. Nothing else throws.
struct WaitingLater {
  // The words of a return later on the day of the snooze, and on another day.
  static constexpr std::string_view thisMorning = "Back this morning";
  static constexpr std::string_view tomorrowMorning = "Back tomorrow morning";
  // The least time ahead a return may be.
  static constexpr std::chrono::seconds leastAhead{3600};
  // The most time ahead a return is expected to be: a day and two hours.
  static constexpr std::chrono::seconds mostAhead{93600};

  // The first 09:00:00 in `zone`, on the day of `now` or one of the next three days, that
  // lies at least an hour after `now`; the last of them when none does, and `now` when the
  // calendar gives none. A day whose 09:00 the clocks skip is passed over; of a 09:00 that
  // occurs twice the earlier counts. A result that is not 09:00 there, or not an hour to a
  // day and two hours ahead, breaks "09:00 there, an hour to a day and two hours ahead"
  // (reported; the result is returned all the same).
  [[nodiscard]] static Date until(Date now, std::string_view zone);

  // "Back this morning" when `until` lies on the calendar day of `now` in `zone`, else
  // "Back tomorrow morning".
  [[nodiscard]] static std::string words(Date until, Date now, std::string_view zone);
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_WAITING_LATER_H_
