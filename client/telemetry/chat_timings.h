// ChatTimings: the timing beacons the chat screens report to the Core server (a switch
// between conversations phase by phase, the steps of a send, the launch up to a ready
// composer, a message notice becoming visible) and the launch base launch durations count
// from. Beacons are always built; ChatAPI::sendTimings sends them in groups of 1 to 16.
//
// Not the opt-in performance traces (hero_perf.h), whose process clock this reads.
#ifndef VELTO_CLIENT_TELEMETRY_CHAT_TIMINGS_H_
#define VELTO_CLIENT_TELEMETRY_CHAT_TIMINGS_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "client/core/json_value.h"
#include "client/telemetry/chat_switch_phase.h"

namespace velto {

// Static operations and the vocabularies of the beacons. Never instantiated.
//
// Thread safety: every operation may run on any thread; the launch base has its own lock.
// A builder whose arguments break its rules reports them through the contract checks and
// builds the beacon with the values it was given.
struct ChatTimings {
  ChatTimings() = delete;

  static constexpr std::array<std::string_view, 4> switchPhases{"intent", "current",
                                                                "composer-ready", "terminal"};
  static constexpr std::array<std::string_view, 5> switchOutcomes{
      "landed", "superseded", "timeout", "failed", "offline"};
  static constexpr std::array<std::string_view, 3> composerOutcomes{"ready", "unavailable",
                                                                    "not-required"};
  static constexpr std::array<std::string_view, 3> sources{"resident", "sqlite", "snapshot"};
  static constexpr std::array<std::string_view, 4> sendSteps{"queued", "posted", "accepted",
                                                             "painted"};
  static constexpr std::array<std::string_view, 2> launchPhases{"current", "composer-ready"};
  static constexpr std::array<std::string_view, 3> pushSources{"held", "pending", "read"};

  // The most beacons one request carries.
  static constexpr std::size_t maxBeacons = 16;

  // A duration as whole milliseconds from 0 to 600000: not finite gives 0; otherwise
  // rounded half away from zero, then raised to 0 or lowered to 600000.
  [[nodiscard]] static double wholeMs(double ms);

  // A conversation switch beacon of `phase`: "route" ("/spaces" for a switch into a space
  // (`space`), else "/chat"), "fromRoute" "/chat", "kind" and "navType" "soft-nav", "cached"
  // (a source other than "snapshot" is given), "journeyId" (`journey`) lowercased,
  // "journeyMs" (`ms`), "phase", and "source", "outcome" and "composer" when given. `space`,
  // `journey`, `ms` and `phase` are required. Rules: "a switch phase of a random journey",
  // "only a terminal says how it ended", "known outcomes", "a known source".
  [[nodiscard]] static JSONValue switchPhase(const ChatSwitchPhase& request);
  // A send step beacon: "journey" "send", "route" "/chat", "journeyId" lowercased, "step",
  // "ms". Rule: "a send step of a random journey".
  [[nodiscard]] static JSONValue sendStep(std::string_view journey, std::string_view step,
                                          double ms);
  // A launch phase beacon: "journey" "launch", "route" "/chat", "phase", "source", "ms".
  // Rule: "a launch phase and its rows' source".
  [[nodiscard]] static JSONValue launchPhase(std::string_view phase, std::string_view source,
                                             double ms);
  // A notice-visible beacon: "journey" "push", "route" "/chat", "phase" "visible",
  // "source", "launch" ("cold" or "warm"), "ms". Rule: "where the message's row came from".
  [[nodiscard]] static JSONValue pushVisible(std::string_view source, bool cold, double ms);

  // Notes that the launch is finishing. A launch into the background is not timed. A
  // prewarmed launch (ActivePrewarm exactly "1") counts from now on the process clock of
  // HeroPerf; any other leaves the base as it is (the process start).
  static void noteLaunchFinishing(bool background);
  // The launch duration at `reading` (milliseconds on HeroPerf's process clock): the reading
  // less the launch base, 0 when that is negative; none when this launch is not timed.
  [[nodiscard]] static std::optional<double> launchMs(double reading);
};

namespace chat_timings_testing {
// Puts the launch base back to 0, the process start. For tests only.
void reset();
}  // namespace chat_timings_testing

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_CHAT_TIMINGS_H_
