// WaitingLater's calendar work in an ICU zone, for WaitingLater itself and for tests that
// need zones no database holds (clocks that skip or repeat 09:00). Internal to
// client/waiting.
#ifndef VELTO_CLIENT_WAITING_INTERNAL_LATER_IN_ZONE_H_
#define VELTO_CLIENT_WAITING_INTERNAL_LATER_IN_ZONE_H_

#include <unicode/timezone.h>

#include <string>

#include "client/core/date.h"

namespace velto::waiting_internal {

// WaitingLater::until and WaitingLater::words with the zone given as an ICU zone; the same
// rules, reports and results.
[[nodiscard]] Date laterUntil(Date now, const icu::TimeZone& zone);
[[nodiscard]] std::string laterWords(Date until, Date now, const icu::TimeZone& zone);

}  // namespace velto::waiting_internal

#endif  // VELTO_CLIENT_WAITING_INTERNAL_LATER_IN_ZONE_H_
