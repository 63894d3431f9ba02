// HeroPerfFacts: the conditions a performance sample is measured under (HeroPerf::Facts).
//
// Not the sample (hero_perf_sample.h) nor the log it goes to (hero_perf.h).
#ifndef VELTO_CLIENT_TELEMETRY_HERO_PERF_FACTS_H_
#define VELTO_CLIENT_TELEMETRY_HERO_PERF_FACTS_H_

#include <cstdint>
#include <string>

namespace velto {

// HeroPerf::Facts: the conditions of a sample. The five texts are tokens
// (HeroPerf::isToken). A value, cheap to copy.
struct HeroPerfFacts {
  std::string kind = "own";
  std::string coldWarm = "warm";
  std::string cache = "unknown";
  std::string auth = "unknown";
  std::string fixture = "unknown";
  // The display refresh rate in hertz, 0 when none is given.
  std::int64_t hz = 0;

  // Facts from all six fields, made as given. Reports precondition "segment facts are
  // tokens" unless the five texts are tokens and "a refresh rate" unless 0 <= hz <= 480.
  [[nodiscard]] static HeroPerfFacts make(std::string kind, std::string coldWarm,
                                          std::string cache, std::string auth,
                                          std::string fixture, std::int64_t hz);

  friend bool operator==(const HeroPerfFacts&, const HeroPerfFacts&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_HERO_PERF_FACTS_H_
