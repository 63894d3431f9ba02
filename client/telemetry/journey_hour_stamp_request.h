// JourneyHourStampRequest: which stamp JourneyReporter::hourStamp writes, built with
// designated initialisers: `JourneyReporter::hourStamp({.moment = end, .floored = true})`.
//
// Not the stamp's text (date_time_text.h writes it).
#ifndef VELTO_CLIENT_TELEMETRY_JOURNEY_HOUR_STAMP_REQUEST_H_
#define VELTO_CLIENT_TELEMETRY_JOURNEY_HOUR_STAMP_REQUEST_H_

#include "client/core/date.h"

namespace velto {

// The arguments of JourneyReporter::hourStamp, by name; `moment` is required. A plain value.
struct JourneyHourStampRequest {
  Date moment;
  bool floored = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_JOURNEY_HOUR_STAMP_REQUEST_H_
