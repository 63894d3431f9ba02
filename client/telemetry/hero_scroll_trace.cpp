/*
 * Buffers scroll trace records in memory and writes them to the performance log in batches, by
 * default on a queue of its own. record() and frame() build a record for append(), which starts a
 * drain unless one is scheduled. drain() waits a period, takes the whole buffer, turns it into
 * lines with writeLines() and hands the block to HeroPerf. Buffer, aliases, gesture counter and
 * cached switches share one non-recursive mutex, so functions that lock it must be called before
 * it is taken. frame() needs only a configured log, while record() also needs tracing on.
 */
#include "client/telemetry/hero_scroll_trace.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "client/core/clock.h"
#include "client/core/json_value.h"
#include "client/core/json_writer.h"
#include "client/telemetry/hero_perf_testing.h"
#include "client/telemetry/serial_queue.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::string_view kRoomAlias = "room_alias";
constexpr std::string_view kDurationMs = "duration_ms";
constexpr std::string_view kCadenceMs = "cadence_ms";
// Key of the overflow count. With tracing off, writeLines() recognises an overflow record by the
// presence of this key.
constexpr std::string_view kDropped = "dropped";
constexpr std::string_view kFrameJourney = "scroll-frame";
constexpr std::string_view kOverflowJourney = "scroll-frame-buffer-overflow";
constexpr std::string_view kBoundedRule = "scroll trace state is bounded";

struct TraceState {
  std::mutex lock;
  // Empty until first asked, then kept, so a later change of the environment has no effect before
  // reset().
  std::optional<bool> enabled;
  std::optional<bool> logConfigured;
  std::vector<HeroScrollTrace::Record> records;
  std::map<std::string, std::int64_t, std::less<>> aliases;
  std::int64_t dropped = 0;
  std::int64_t lastGesture = 0;
  // Set by the append that starts a drain and cleared when that drain stops, so appends start no
  // second one meanwhile.
  bool drainScheduled = false;
  std::function<void(std::function<void()>)> drainStarter;
};

// Never deleted, so a drain still running while the process exits finds a live mutex and buffer.
TraceState& traceState() {
  static auto* made = new TraceState;
  return *made;
}

SerialQueue& drainQueue() {
  static auto* made = new SerialQueue("morvetta.velto.scroll-trace");
  return *made;
}

bool environmentIs(const char* name, std::string_view value) {
  const char* found = std::getenv(name);
  return found != nullptr && std::string_view(found) == value;
}

bool environmentSet(const char* name) {
  const char* found = std::getenv(name);
  return found != nullptr && *found != '\0';
}

// Checks the bound of the state; called with the lock held, on the values it guards.
void checkBounded(const TraceState& s) {
  VELTO_INVARIANT(s.records.size() <= HeroScrollTrace::maximumRecords &&
                      s.aliases.size() <= HeroScrollTrace::maximumAliases && s.dropped >= 0,
                  kBoundedRule);
}

void drain();

// Keeps one record for the drain, or drops it when no log is configured. logConfigured() takes the
// state's lock itself, so it runs before the guard.
void append(HeroScrollTrace::Record record) {
  if (!HeroScrollTrace::logConfigured()) return;
  auto& s = traceState();
  std::function<void(std::function<void()>)> starter;
  {
    std::lock_guard guard(s.lock);
    // A full buffer refuses the newest record and counts it; the older ones stay.
    if (s.records.size() >= HeroScrollTrace::maximumRecords) {
      ++s.dropped;
    } else {
      s.records.push_back(std::move(record));
    }
    checkBounded(s);
    if (s.drainScheduled) return;
    s.drainScheduled = true;
    starter = s.drainStarter;
  }
  // Runs after the lock is released: a starter may call drain() directly, and drain() takes the
  // same lock.
  if (starter) {
    starter(drain);
  } else {
    (void)drainQueue().async(drain);
  }
}

// Ends a drain whose wait failed. Buffered records stay, and the next append starts a new drain
// for them.
void stopDraining() {
  auto& s = traceState();
  std::lock_guard guard(s.lock);
  s.drainScheduled = false;
}

// Runs until it finds the buffer empty: waits one period, takes the batch (and an overflow
// record for what was dropped), and writes it.
void drain() {
  auto& s = traceState();
  for (;;) {
    {
      std::lock_guard guard(s.lock);
      // The empty check and the clearing of the flag share one lock. An append therefore either
      // lands before the check and is seen, or finds the flag cleared and starts a new drain.
      if (s.records.empty()) {
        s.drainScheduled = false;
        checkBounded(s);
        return;
      }
    }
    try {
      heroPerfClock()->sleepFor(HeroScrollTrace::drainPeriod);
    } catch (const CancellationError&) {
      stopDraining();
      return;
    } catch (const std::exception& error) {
      VELTO_FAILED(error);
      stopDraining();
      return;
    }
    std::vector<HeroScrollTrace::Record> batch;
    {
      std::lock_guard guard(s.lock);
      batch = std::move(s.records);
      // A moved-from vector has no promised content, so it is cleared before reuse.
      s.records.clear();
      if (s.dropped >= 1) {
        // Goes into the batch, not the buffer, so the bound on the buffer still holds. After a
        // full buffer and 3 refused records, the batch has maximumRecords + 1 entries, the last
        // with dropped = 3.
        batch.push_back(HeroScrollTrace::Record{
            .event = HeroScrollEvent::overflow,
            .time = HeroScrollTrace::now(),
            .numbers = {{std::string(kDropped), static_cast<double>(s.dropped)}},
        });
      }
      s.dropped = 0;
      checkBounded(s);
    }
    // Formatting and writing happen without the state's lock, so appends can go on filling the
    // next batch.
    const std::string block = HeroScrollTrace::writeLines(batch, HeroScrollTrace::enabled());
    if (!block.empty()) HeroPerf::writeScrollData(block);
  }
}

std::optional<double> number(const HeroScrollTrace::Numbers& numbers, std::string_view key) {
  const auto found = numbers.find(key);
  if (found == numbers.end()) return std::nullopt;
  return found->second;
}

}  // namespace

bool HeroScrollTrace::enabled() {
  auto& s = traceState();
  std::lock_guard guard(s.lock);
  if (!s.enabled) s.enabled = environmentIs("VELTO_SCROLL_TRACE", "1");
  return *s.enabled;
}

bool HeroScrollTrace::logConfigured() {
  auto& s = traceState();
  std::lock_guard guard(s.lock);
  if (!s.logConfigured) s.logConfigured = environmentSet("VELTO_PERF_LOG");
  return *s.logConfigured;
}

double HeroScrollTrace::now() {
  return std::chrono::duration<double, std::milli>(heroPerfClock()->uptimeNow().time_since_epoch())
      .count();
}

std::optional<std::int64_t> HeroScrollTrace::gesture() {
  if (!enabled()) return std::nullopt;
  std::int64_t id = 0;
  {
    auto& s = traceState();
    std::lock_guard guard(s.lock);
    // Ids count 1, 2, 3 and so on. 0 is never given out, which lets record() print "gesture=0" for
    // none.
    id = ++s.lastGesture;
    checkBounded(s);
  }
  VELTO_POST(id > 0, "a positive gesture id");
  return id;
}

std::optional<double> HeroScrollTrace::alias(std::optional<std::string_view> key) {
  if (!enabled() || !key) return std::nullopt;
  auto& s = traceState();
  std::lock_guard guard(s.lock);
  if (const auto found = s.aliases.find(*key); found != s.aliases.end()) {
    return static_cast<double>(found->second);
  }
  // At the bound new keys get no alias, while keys already known keep theirs.
  if (s.aliases.size() >= maximumAliases) return std::nullopt;
  // Aliases are not removed before reset(), so size + 1 is unused: with two keys known, the next
  // gets 3.
  const auto number = static_cast<std::int64_t>(s.aliases.size()) + 1;
  s.aliases.emplace(std::string(*key), number);
  checkBounded(s);
  return static_cast<double>(number);
}

std::optional<HeroScrollTrace::Interval> HeroScrollTrace::begin(Event event) {
  if (!enabled()) return std::nullopt;
  auto signpost = signposts.beginInterval(workSignpost, rawValue(event));
  return Interval{.event = event, .began = now(), .signpost = std::move(signpost)};
}

void HeroScrollTrace::end(const std::optional<Interval>& interval,
                          std::optional<std::int64_t> gesture, std::optional<Source> source) {
  if (!interval) return;
  if (interval->signpost) signposts.endInterval(*interval->signpost, "");
  // A clock reading below the start gives 0 instead of a negative duration.
  const double duration = std::max(now() - interval->began, 0.0);
  record({.event = interval->event,
          .gesture = gesture,
          .source = source,
          .numbers = Numbers{{"began_ms", interval->began}, {std::string(kDurationMs), duration}}});
}

void HeroScrollTrace::record(const HeroScrollRecordRequest& request) {
  if (!enabled()) return;
  const Event event = request.event;
  const std::optional<std::int64_t> gesture = request.gesture;
  const std::optional<Source> source = request.source;
  const std::optional<std::string>& room = request.room;
  if (event != Event::wheel && event != Event::viewport && Signposter::enabled()) {
    signposts.event(eventSignpost,
                    fmt::format("{} gesture={}", rawValue(event), gesture.value_or(0)));
  }
  Numbers kept = finiteNumbers(request.numbers);
  std::optional<double> roomAlias;
  // The prefix keeps rooms apart from other keys in the shared alias table. The record holds the
  // number, not the room's text.
  if (room) roomAlias = alias("room:" + *room);
  if (roomAlias) {
    kept[std::string(kRoomAlias)] = *roomAlias;
  } else if (const auto found = kept.find(kRoomAlias); found != kept.end()) {
    // A "room_alias" given by the caller is removed when no alias was found, so the key always
    // comes from the table.
    kept.erase(found);
  }
  append(Record{.event = event,
                .time = now(),
                .gesture = gesture,
                .source = source,
                .numbers = std::move(kept),
                .flags = request.flags});
}

void HeroScrollTrace::frame(double duration, std::optional<std::int64_t> gesture,
                            const HeroPerf::Facts& facts, std::optional<double> cadence) {
  VELTO_PRE(std::isfinite(duration) && duration >= 0, "a finite frame interval");
  VELTO_PRE(!cadence || (std::isfinite(*cadence) && *cadence > 0),
            "a positive target cadence when observed");
  // Checks the log rather than enabled(), so frames are measured even with scroll tracing off.
  if (!logConfigured()) return;
  Numbers numbers{{std::string(kDurationMs), duration}, {"hz", static_cast<double>(facts.hz)}};
  if (cadence) numbers.emplace(kCadenceMs, *cadence);
  append(Record{.event = Event::frame,
                .time = now(),
                .gesture = gesture,
                .numbers = std::move(numbers),
                .frameFacts = facts});
}

HeroScrollTrace::Numbers HeroScrollTrace::finiteNumbers(const Numbers& numbers) {
  Numbers finite;
  for (const auto& [key, value] : numbers) {
    if (std::isfinite(value)) finite.emplace(key, value);
  }
  return finite;
}

std::string HeroScrollTrace::scrollLine(const Record& record) {
  JSONValue::Object line;
  for (const auto& [key, value] : finiteNumbers(record.numbers)) line[key] = value;
  for (const auto& [key, value] : record.flags) line[key] = value;
  // The fixed keys are set after numbers and flags, so a caller's number named "event" or "t_ms"
  // is overwritten. For the same reason "gesture" and "source" are erased when the record has
  // none.
  line["msg"] = "hero scroll";
  line["event"] = rawValue(record.event);
  line["t_ms"] = record.time;
  if (record.gesture) {
    line["gesture"] = *record.gesture;
  } else {
    line.erase("gesture");
  }
  if (record.source) {
    line["source"] = rawValue(*record.source);
  } else {
    line.erase("source");
  }
  return JSONWriter::write(line);
}

std::string HeroScrollTrace::writeLines(const std::vector<Record>& batch, bool scrollTracing) {
  std::string block;
  for (const Record& record : batch) {
    const auto duration = number(record.numbers, kDurationMs);
    // A frame gives a sample line in either mode. With tracing on it also gets a scroll line
    // below, so one frame makes two lines.
    if (record.frameFacts && duration) {
      block += HeroPerf::writeSample({.journey = std::string(kFrameJourney),
                                      .facts = *record.frameFacts,
                                      .ms = *duration,
                                      .tMs = record.time,
                                      .cadence = number(record.numbers, kCadenceMs)});
      block += '\n';
    }
    if (scrollTracing) {
      try {
        // If scrollLine() throws, nothing has been added yet: that record loses its scroll line
        // and the block still consists of complete lines.
        block += scrollLine(record);
        block += '\n';
      } catch (const std::exception& error) {
        VELTO_FAILED(error);
      }
      continue;
    }
    // With tracing off the count travels in the duration field: 3 dropped records give a sample
    // with ms = 3.
    if (const auto dropped = number(record.numbers, kDropped)) {
      block += HeroPerf::writeSample({.journey = std::string(kOverflowJourney),
                                      .facts = HeroPerf::Facts{},
                                      .ms = *dropped,
                                      .tMs = record.time});
      block += '\n';
    }
  }
  return block;
}

namespace hero_scroll_trace_testing {

void reset() {
  // Must come before the lock is taken, as a running drain needs it to finish. It covers the
  // default queue, not drains run elsewhere by a starter.
  waitForDrains();
  auto& s = traceState();
  std::lock_guard guard(s.lock);
  s.enabled.reset();
  s.logConfigured.reset();
  s.records.clear();
  s.aliases.clear();
  s.dropped = 0;
  s.lastGesture = 0;
  s.drainScheduled = false;
  s.drainStarter = nullptr;
}

void setDrainStarter(std::function<void(std::function<void()>)> starter) {
  auto& s = traceState();
  std::lock_guard guard(s.lock);
  s.drainStarter = std::move(starter);
}

// The empty task runs after the drains queued before it, and a drain returns only once the buffer
// is empty or its wait fails.
void waitForDrains() {
  drainQueue().sync([] {});
}

}  // namespace hero_scroll_trace_testing
}  // namespace velto
