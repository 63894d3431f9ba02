// HeroPerf: opt-in timing of launch stages and named journeys for development and
// performance runs. Switched on by the environment (VELTO_PERF=1 or a VELTO_PERF_LOG path);
// it marks each measurement with a signpost and appends one compact JSON object per line to
// the performance log. When it is off every measuring operation returns at once.
//
// Not the journey telemetry sent to the server (journey_reporter.h) and not the chat timing
// beacons (chat_timings.h), which only read this clock.
#ifndef VELTO_CLIENT_TELEMETRY_HERO_PERF_H_
#define VELTO_CLIENT_TELEMETRY_HERO_PERF_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/client_identity.h"
#include "client/telemetry/hero_perf_facts.h"
#include "client/telemetry/hero_perf_sample.h"
#include "client/telemetry/signposts.h"

namespace velto {

// Static operations over one process-wide state behind one lock. Never instantiated.
//
// Thread safety: every operation may be called from any thread. Appends to the log happen
// under the lock, so lines from different threads never interleave. Line building,
// signposts and environment reads happen outside it.
struct HeroPerf {
  HeroPerf() = delete;

  using Facts = HeroPerfFacts;

  // One running measurement, from begin() to end() or cancel(). Thread-safe: it ends once
  // even when end() and cancel() race. Held by a shared pointer.
  class Interval {
   public:
    Interval(std::string journey, Facts facts, std::shared_ptr<SignpostInterval> state,
             double beganAt)
        : journey(std::move(journey)), facts(std::move(facts)), state(std::move(state)),
          beganAt(beganAt) {}

    const std::string journey;
    const Facts facts;
    // The signpost interval; none when tracing was off at begin.
    const std::shared_ptr<SignpostInterval> state;
    // Seconds of system uptime at begin; 0 when tracing was off.
    const double beganAt;

    // Ends the measurement: ends its signpost interval with "outcome=done" and writes its
    // sample line. Does nothing the second time, after cancel(), or without signpost state.
    void end();
    // Ends the measurement without a sample: its signpost interval ends with
    // "outcome=cancelled". Does nothing the second time or after end().
    void cancel();

   private:
    // Whether the interval may end now; sets `ended_` under the state's lock.
    [[nodiscard]] bool takeEnd();
    bool ended_ = false;  // guarded by the HeroPerf lock
  };

  // The signposts of HeroPerf ("morvetta.desktop", points of interest) and their fixed
  // names besides the journeys' (signpostName).
  static constexpr Signposter signposts{kSignpostSubsystem, kPointsOfInterest};
  static constexpr std::string_view launchMarkSignpost = "LaunchMark";
  static constexpr std::string_view scrollWriteFailedSignpost = "ScrollTraceWriteFailed";

  // Whether `text` is a diagnostics token: 1 to 64 characters, each a letter, mark or
  // number of any script, "-" or "_".
  [[nodiscard]] static bool isToken(std::string_view text);

  // Whether tracing is on: VELTO_PERF_LOG is set and not empty, or VELTO_PERF is exactly
  // "1". Read from the environment on every call.
  [[nodiscard]] static bool enabled();
  // Whether measured runs ask callers to hold background work back: VELTO_PERF_QUIESCE is
  // exactly "1", or a launch argument is "-VeltoPerfQuiesce". Nothing here acts on it.
  [[nodiscard]] static bool quiesced();
  // The path of the open log; none when no log is open.
  [[nodiscard]] static std::optional<std::filesystem::path> logPath();

  // Starts the process clock and opens the log, once per process; does not look at
  // enabled(). The log is the file VELTO_PERF_LOG names, else the file of that name in the
  // user's documents folder; each is created (mode 0600) and opened for appending in one
  // step that refuses a symbolic link. A facts line is written first when it opens.
  static void start();
  // Milliseconds since the process started on the uptime clock; 0 before start().
  [[nodiscard]] static double msSinceProcessStart();
  // The process start in seconds of the uptime clock: now less the process's age, when its
  // start time can be read and its age is 0 to 3600 seconds; else now.
  [[nodiscard]] static double processStartUptime();

  // A launch mark of the stage `stage` (a token): a "LaunchMark" signpost and a
  // "launch-mark" sample of the time since process start.
  static void mark(std::string_view stage);
  // One sample of `journey` (a token) with the measured duration `ms`.
  static void sample(std::string_view journey, double ms, const Facts& facts = {});
  // One sample of `journey` whose duration is the time since process start.
  static void sampleSinceStart(std::string_view journey, const Facts& facts = {});
  // As sampleSinceStart, at most once per once-key; true when `key` was new. The key is
  // used up even while tracing is off.
  static bool sampleSinceStartOnce(std::string_view journey, std::string_view key,
                                   const Facts& facts = {});
  // True the first time `key` (a token) is seen in this process, whether tracing is on or
  // off; false afterwards.
  static bool once(std::string_view key);
  // Starts a measurement of `journey` (a token). While tracing is off the interval has no
  // signpost state and writes nothing.
  [[nodiscard]] static std::shared_ptr<Interval> begin(std::string_view journey,
                                                       const Facts& facts = {});

  // One sample line of `sample` without its newline: the journey, its facts, the duration
  // `ms`, the time since process start `tMs` (both required), and "cadence_ms" and "mark"
  // when given. Keys in a fixed order; "ms" with one decimal, "t_ms" and "cadence_ms" in
  // the shortest form that reads back; "cache", "auth" and "fixture" only when not
  // "unknown". Texts go through JSON string escaping, so a line stays one valid line
  // whatever it is given; a number that is not finite is written as null. Reports "elapsed
  // and monotonic milliseconds" unless `ms` and `tMs` are finite and not negative, and
  // "positive target cadence when observed" for a cadence that is not finite and above 0.
  [[nodiscard]] static std::string writeSample(const HeroPerfSample& sample);
  // Appends `line` and a newline to the log; dropped silently without a log. Reports "one
  // line" when `line` holds a newline, and writes it anyway.
  static void writeLine(std::string_view line);
  // Appends a block of complete lines of scroll trace data. Dropped without a log or after
  // an earlier failed scroll write; a failed write stops all later scroll writes and emits
  // "ScrollTraceWriteFailed". Reports "complete scroll trace lines" unless the block is not
  // empty and ends with a newline.
  static void writeScrollData(std::string_view block);

  // The signpost name of a journey id: one of a fixed table, else "HeroPerfJourney".
  [[nodiscard]] static std::string_view signpostName(std::string_view journey);

  // The host app's information keys; the facts line's "appBuild" joins the string values of
  // "CFBundleShortVersionString" and "CFBundleVersion" with "-" ("unknown" when neither is
  // given). Set it before start().
  static void setBundleInfo(BundleInfo bundle);
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_HERO_PERF_H_
