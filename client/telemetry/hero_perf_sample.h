// HeroPerfSample: one performance sample as HeroPerf::writeSample writes its line, built
// with designated initialisers:
// `HeroPerf::writeSample({.journey = "scroll-frame", .facts = facts, .ms = 16.6, .tMs = t})`.
//
// Not the log (hero_perf.h).
#ifndef VELTO_CLIENT_TELEMETRY_HERO_PERF_SAMPLE_H_
#define VELTO_CLIENT_TELEMETRY_HERO_PERF_SAMPLE_H_

#include <optional>
#include <string>

#include "client/telemetry/hero_perf_facts.h"

namespace velto {

// One sample. `journey`, `ms` and `tMs` are required; the facts default to HeroPerfFacts{}
// and the cadence and mark to none. A plain value.
struct HeroPerfSample {
  // The journey (a token).
  std::string journey;
  HeroPerfFacts facts = {};
  // The measured duration in milliseconds.
  double ms;
  // Milliseconds since the process started when the sample was taken.
  double tMs;
  // The target frame cadence in milliseconds, when observed.
  std::optional<double> cadence = std::nullopt;
  // The launch stage of a mark.
  std::optional<std::string> mark = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_HERO_PERF_SAMPLE_H_
