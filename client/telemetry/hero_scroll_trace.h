// HeroScrollTrace: what happens while a person scrolls a conversation (gestures, wheel and
// keyboard motion, frames, layout work, history pages arriving), for development runs.
// Work is marked with signposts; records wait in a bounded buffer and every 150 ms a drain
// turns a batch into JSON lines appended to the performance log (hero_perf.h). Frame
// intervals are also written as "scroll-frame" performance samples. Switched on by
// VELTO_SCROLL_TRACE=1 (and by VELTO_PERF_LOG for frames); otherwise every operation
// returns at once.
//
// Not the log itself: HeroPerf owns the file and its lock.
#ifndef VELTO_CLIENT_TELEMETRY_HERO_SCROLL_TRACE_H_
#define VELTO_CLIENT_TELEMETRY_HERO_SCROLL_TRACE_H_

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/telemetry/hero_perf.h"
#include "client/telemetry/hero_scroll_event.h"
#include "client/telemetry/hero_scroll_record_request.h"
#include "client/telemetry/signposts.h"

namespace velto {

// Static operations over one process-wide state. Never instantiated.
//
// Thread safety: the trace state (buffer, aliases, dropped count, gesture counter, drain
// flag) sits behind one lock of its own, so every operation may be called from any thread;
// the host calls them from its main thread. The drain runs on a worker of its own, one at a
// time; it formats and writes off the lock, and HeroPerf serializes the append.
struct HeroScrollTrace {
  HeroScrollTrace() = delete;

  using Event = HeroScrollEvent;
  using Source = HeroScrollSource;
  using Numbers = std::map<std::string, double, std::less<>>;
  using Flags = std::map<std::string, bool, std::less<>>;

  // A running piece of scroll work. A value; copies share the signpost interval.
  struct Interval {
    Event event = Event::frame;
    // Uptime in milliseconds at begin.
    double began = 0;
    std::shared_ptr<SignpostInterval> signpost{};
  };

  // One kept trace record.
  struct Record {
    Event event = Event::frame;
    // Uptime in milliseconds when the record was made.
    double time = 0;
    std::optional<std::int64_t> gesture{};
    std::optional<Source> source{};
    Numbers numbers{};
    Flags flags{};
    // Present only on frame-interval records.
    std::optional<HeroPerf::Facts> frameFacts{};
  };

  // The most records kept between drains, and the most room aliases.
  static constexpr std::size_t maximumRecords = 2048;
  static constexpr std::size_t maximumAliases = 8192;
  // How long a drain waits before taking each batch.
  static constexpr std::chrono::milliseconds drainPeriod{150};

  // The scroll trace signposts ("morvetta.desktop", points of interest) and their names.
  static constexpr Signposter signposts{kSignpostSubsystem, kPointsOfInterest};
  static constexpr std::string_view workSignpost = "ScrollWork";
  static constexpr std::string_view eventSignpost = "ScrollEvent";

  // Whether VELTO_SCROLL_TRACE is exactly "1"; read once per process.
  [[nodiscard]] static bool enabled();
  // Whether VELTO_PERF_LOG is set and not empty; read once per process.
  [[nodiscard]] static bool logConfigured();
  // The uptime in milliseconds.
  [[nodiscard]] static double now();

  // A new gesture id (1, 2, 3, ... for the process); none when tracing is off.
  [[nodiscard]] static std::optional<std::int64_t> gesture();
  // The alias number of `key`: numbers 1, 2, 3, ... in the order keys are first seen,
  // never forgotten; none when tracing is off, for no key, or when 8192 keys are taken.
  [[nodiscard]] static std::optional<double> alias(std::optional<std::string_view> key);
  // Begins a piece of scroll work under the "ScrollWork" signpost; none when tracing is off.
  [[nodiscard]] static std::optional<Interval> begin(Event event);
  // Ends `interval` (nothing without one) and, while tracing is on, keeps a record of it
  // with "began_ms" and "duration_ms".
  static void end(const std::optional<Interval>& interval, std::optional<std::int64_t> gesture,
                  std::optional<Source> source);
  // Keeps one record of `event` (required) while tracing is on, with its gesture, source,
  // numbers and flags: a "ScrollEvent" signpost unless the event is wheel or viewport, the
  // finite numbers only, and "room_alias" for `room` (never taken from the caller's
  // numbers).
  static void record(const HeroScrollRecordRequest& request);
  // Keeps one frame-interval record whenever the performance log is configured: "duration_ms"
  // (`duration`, ms), "hz" (of the facts) and "cadence_ms" when given. Reports "a finite
  // frame interval" and "a positive target cadence when observed".
  static void frame(double duration, std::optional<std::int64_t> gesture,
                    const HeroPerf::Facts& facts, std::optional<double> cadence);

  // The entries of `numbers` that are finite.
  [[nodiscard]] static Numbers finiteNumbers(const Numbers& numbers);
  // The lines of a batch, each with its newline: a "scroll-frame" sample for each frame
  // record; then the scroll line of each record while `scrollTracing`, else an overflow
  // record as a "scroll-frame-buffer-overflow" sample.
  [[nodiscard]] static std::string writeLines(const std::vector<Record>& batch,
                                              bool scrollTracing);
  // The compact JSON scroll line of `record`. Throws EncodingError when a number it must
  // carry has no JSON form.
  [[nodiscard]] static std::string scrollLine(const Record& record);
};

namespace hero_scroll_trace_testing {

// Waits for a running drain, then empties the state (buffer, aliases, counters) and reads
// the switches again on first use; drains go back to their worker.
void reset();
// Drains are started through `starter`, which is handed the drain to run (on any thread);
// none: on the trace's own worker.
void setDrainStarter(std::function<void(std::function<void()>)> starter);
// Waits until the drains started on the trace's own worker have finished.
void waitForDrains();

}  // namespace hero_scroll_trace_testing
}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_HERO_SCROLL_TRACE_H_
