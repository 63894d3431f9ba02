/*
 * Builds the JSON beacons that time conversation switches, sends, launches and push arrivals, and
 * posts them in groups through ChatAPI. The builders check their words against the vocabularies of
 * ChatTimings and pass each duration through wholeMs. Launch times also depend on one process-wide
 * base behind a mutex: noteLaunchFinishing sets it, and launchMs subtracts it from a reading. The
 * base must therefore be noted before launchMs is asked, or the time counts from zero on the
 * reading's clock.
 */
#include "client/telemetry/chat_timings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <span>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/http_answer.h"
#include "client/core/id_checks.h"
#include "client/core/json_writer.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/telemetry/hero_perf.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kMostMs = 600000;
constexpr std::string_view kPerfRoute = "/api/v1/perf";
constexpr std::string_view kChatRoute = "/chat";

template <std::size_t N>
bool isIn(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// An absent word passes, so the caller must check separately whether the word was required.
template <std::size_t N>
bool isInWhenGiven(const std::array<std::string_view, N>& words,
                   std::optional<std::string_view> word) {
  return !word || isIn(words, *word);
}

// `base` is 0 until noted, -1 after a background launch, and otherwise the milliseconds from
// process start to the end of a prewarmed launch.
struct LaunchBase {
  std::mutex lock;
  double base = 0;
};

// Made on first use and never deleted, so threads still running at process exit can lock it.
LaunchBase& launchBase() {
  static auto* made = new LaunchBase;
  return *made;
}

}  // namespace

// NaN and both infinities become 0, not the cap; finite values round first and are then clamped:
// 12.5 gives 13, -3 gives 0 and 700000 gives 600000.
double ChatTimings::wholeMs(double ms) {
  const double whole = std::isfinite(ms) ? std::clamp(std::round(ms), 0.0, kMostMs) : 0;
  VELTO_POST(whole >= 0 && whole <= kMostMs && whole == std::floor(whole), "whole bounded ms");
  return whole;
}

JSONValue ChatTimings::switchPhase(const ChatSwitchPhase& request) {
  const bool space = request.space;
  const std::string_view journey = request.journey;
  const double ms = request.ms;
  const std::string_view phase = request.phase;
  // These views borrow from `request`, which outlives them; an empty optional stays empty in the
  // conversion.
  const std::optional<std::string_view> source = request.source;
  const std::optional<std::string_view> outcome = request.outcome;
  const std::optional<std::string_view> composer = request.composer;
  VELTO_PRE(isUUIDString(journey) && isIn(switchPhases, phase),
            "a switch phase of a random journey");
  const bool terminal = phase == "terminal";
  VELTO_PRE(terminal ? (outcome && composer) : (!outcome && !composer),
            "only a terminal says how it ended");
  VELTO_PRE(isInWhenGiven(switchOutcomes, outcome) &&
                isInWhenGiven(composerOutcomes, composer),
            "known outcomes");
  // Only "intent" and "terminal" may leave the source out; a source given with them must still be
  // a known one.
  VELTO_PRE(source ? isIn(sources, *source) : (phase == "intent" || terminal), "a known source");
  // `cached` is true for a source such as "sqlite", and false for "snapshot" or no source.
  // Lower-casing the journey gives one spelling to ids that differ only in case.
  JSONValue::Object beacon{
      {"route", space ? "/spaces" : "/chat"},
      {"fromRoute", kChatRoute},
      {"kind", "soft-nav"},
      {"navType", "soft-nav"},
      {"cached", source.has_value() && *source != "snapshot"},
      {"journeyId", text::lowercased(journey)},
      {"journeyMs", wholeMs(ms)},
      {"phase", phase},
  };
  if (source) beacon["source"] = *source;
  if (outcome) beacon["outcome"] = *outcome;
  if (composer) beacon["composer"] = *composer;
  return beacon;
}

JSONValue ChatTimings::sendStep(std::string_view journey, std::string_view step, double ms) {
  VELTO_PRE(isUUIDString(journey) && isIn(sendSteps, step), "a send step of a random journey");
  return JSONValue::Object{
      {"journey", "send"},
      {"route", kChatRoute},
      {"journeyId", text::lowercased(journey)},
      {"step", step},
      {"ms", wholeMs(ms)},
  };
}

JSONValue ChatTimings::launchPhase(std::string_view phase, std::string_view source, double ms) {
  VELTO_PRE(isIn(launchPhases, phase) && isIn(sources, source),
            "a launch phase and its rows' source");
  return JSONValue::Object{
      {"journey", "launch"}, {"route", kChatRoute}, {"phase", phase},
      {"source", source},    {"ms", wholeMs(ms)},
  };
}

JSONValue ChatTimings::pushVisible(std::string_view source, bool cold, double ms) {
  VELTO_PRE(isIn(pushSources, source), "where the message's row came from");
  return JSONValue::Object{
      {"journey", "push"}, {"route", kChatRoute},           {"phase", "visible"},
      {"source", source},  {"launch", cold ? "cold" : "warm"}, {"ms", wholeMs(ms)},
  };
}

void ChatTimings::noteLaunchFinishing(bool background) {
  auto& launch = launchBase();
  if (background) {
    std::lock_guard guard(launch.lock);
    launch.base = -1;
    return;
  }
  // ActivePrewarm is never set on Linux; the check stays so a host that prewarms can say so.
  const char* prewarm = std::getenv("ActivePrewarm");
  // Without exactly "1" the base keeps its earlier value, so an ordinary launch counts from
  // process start.
  if (prewarm == nullptr || std::string_view(prewarm) != "1") return;
  const double now = HeroPerf::msSinceProcessStart();
  {
    std::lock_guard guard(launch.lock);
    launch.base = now;
  }
  VELTO_POST(now >= 0, "a launch base at or after the process's start");
}

// `reading` must be on the clock of HeroPerf::msSinceProcessStart, as the base is. With a base of
// 1200, a reading of 1500 gives 300 and one of 1100 gives 0; a background launch gives none.
std::optional<double> ChatTimings::launchMs(double reading) {
  double base = 0;
  {
    auto& launch = launchBase();
    std::lock_guard guard(launch.lock);
    base = launch.base;
  }
  if (base < 0) return std::nullopt;
  const double ms = std::max(reading - base, 0.0);
  VELTO_POST(ms >= 0, "not before the launch");
  return ms;
}

void ChatAPI::sendTimings(const std::vector<JSONValue>& beacons) const {
  // A group of the wrong size is dropped whole, not cut down to fit.
  if (!VELTO_PRE(!beacons.empty() && beacons.size() <= ChatTimings::maxBeacons,
                 "1 to 16 beacons")) {
    return;
  }
  try {
    const JSONValue body = JSONValue::Object{{"beacons", StoredForm::encode(beacons)}};
    (void)tools.ownerWrite("POST", kPerfRoute, JSONWriter::write(body),
                           std::string("application/json"));
  } catch (const VeltoError&) {
    // Timing beacons are best effort: a lost group is not retried or shown.
  } catch (const CancellationError&) {
  } catch (const EncodingError&) {
  } catch (const std::exception& error) {
    VELTO_FAILED(error);
  }
}

namespace chat_timings_testing {

// The base outlives each test, so a background launch noted in one would leave launchMs empty in
// the next.
void reset() {
  auto& launch = launchBase();
  std::lock_guard guard(launch.lock);
  launch.base = 0;
}

}  // namespace chat_timings_testing
}  // namespace velto
