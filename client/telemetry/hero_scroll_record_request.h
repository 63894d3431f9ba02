// HeroScrollRecordRequest: one record for HeroScrollTrace::record to keep, built with
// designated initialisers:
// `HeroScrollTrace::record({.event = Event::historyMerge, .gesture = 1, .numbers = {{"rows", 40}}})`.
//
// Not the kept record (HeroScrollTrace::Record), which adds the time and drops what is not
// finite.
#ifndef VELTO_CLIENT_TELEMETRY_HERO_SCROLL_RECORD_REQUEST_H_
#define VELTO_CLIENT_TELEMETRY_HERO_SCROLL_RECORD_REQUEST_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "client/telemetry/hero_scroll_event.h"

namespace velto {

// The arguments of HeroScrollTrace::record, by name; `event` is required, the rest default
// to none and empty. A plain value.
struct HeroScrollRecordRequest {
  HeroScrollEvent event;
  std::optional<std::int64_t> gesture = std::nullopt;
  std::optional<HeroScrollSource> source = std::nullopt;
  // The room the record is about, written as its alias.
  std::optional<std::string> room = std::nullopt;
  std::map<std::string, double, std::less<>> numbers = {};
  std::map<std::string, bool, std::less<>> flags = {};
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_HERO_SCROLL_RECORD_REQUEST_H_
