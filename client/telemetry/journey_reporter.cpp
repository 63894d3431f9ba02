#include "client/telemetry/journey_reporter.h"

#include <curl/curl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "client/core/clock.h"
#include "client/core/internal/logger.h"
#include "client/core/json_writer.h"
#include "client/core/random_uuid.h"
#include "client/core/task.h"
#include "client/telemetry/journey_reporter_internal.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "client/telemetry/serial_queue.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"
#include "contract/raw_value.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// The process-wide state and its one lock. Never destroyed: endings may run on threads
// that outlive static destruction.
struct Reporter {
  std::mutex lock;
  JourneyReporter::State state;
};

Reporter& reporter() {
  static auto* made = new Reporter;
  return *made;
}

// The clock the reporter reads; its own small lock, never held with another.
struct ClockSlot {
  std::mutex lock;
  std::shared_ptr<const Clock> clock = Clock::system();
};

ClockSlot& clockSlot() {
  static auto* made = new ClockSlot;
  return *made;
}

void armExitDrain();

// The serial queue every save of the queue file runs on.
SerialQueue& saveThread() {
  static auto* made = [] {
    armExitDrain();
    return new SerialQueue("morvetta.velto.journey-queue");
  }();
  return *made;
}

// The end of the reporter's threads when the process exits (see drainAtExit).
struct ExitState {
  // Requested at exit: detached work stops at its next cancellation point.
  std::stop_source stop;
  // Set at exit: no detached work starts any more.
  std::atomic<bool> closing{false};
  // Saves asked for after the save queue closed at exit; they did not run.
  std::atomic<std::int64_t> droppedSaves{0};
};

ExitState& exitState() {
  static auto* made = new ExitState;
  return *made;
}

std::atomic<std::int64_t> flushRequestCount{0};

// Asks for an upload of what is queued; the upload step runs on a thread of its own.
void requestFlush() {
  flushRequestCount.fetch_add(1, std::memory_order_relaxed);
  journey_reporter_internal::startDetached([] { JourneyReporter::flush(); });
}

// Whether the calling thread is the process's first thread, which never waits for the
// disk.
bool onMainThread() { return ::gettid() == ::getpid(); }

// Milliseconds from `start` to `end`, cut toward zero, 0 when negative.
std::int64_t elapsedMs(Date start, Date end) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
  return std::max<std::int64_t>(ms, 0);
}

// After the bookkeeping of one ending, outside the lock: a coalesced save; or, when a
// failure was queued, the save at once (off the main thread) and an upload.
void saveAfterEnding(bool queuedFailure) {
  if (!queuedFailure) {
    JourneyReporter::scheduleSave();
    return;
  }
  if (onMainThread()) {
    JourneyReporter::scheduleSave();
  } else {
    (void)JourneyReporter::saveSnapshot();
  }
  requestFlush();
}

// The starter of detached work; empty: a detached thread of its own.
struct StarterSlot {
  std::mutex lock;
  std::function<void(std::function<void()>)> starter;
};

StarterSlot& starterSlot() {
  static auto* made = new StarterSlot;
  return *made;
}

// Detached work still running, so that a test reset (uploads) and the exit (all of it) can
// wait for it.
struct Running {
  std::mutex lock;
  std::condition_variable done;
  int count = 0;     // uploads and other work that ends by itself
  int lifelong = 0;  // the periodic loop
};

Running& running() {
  static auto* made = new Running;
  return *made;
}

// Whether the calling thread runs detached work of the reporter.
thread_local bool onDetachedThread = false;

// Run once when the process exits (std::exit or a return from main), before the static
// objects the reporter's threads use are destroyed: no thread of the reporter may run
// while they are. Stops starting detached work, cancels what runs (uploads end at their
// next cancellation point, the periodic loop at once) and waits for it at most
// `JourneyReporter::exitWait`; stops the network path watch; then closes the save queue,
// which runs every save already asked for and ends the save thread. A save asked for after
// that is dropped and counted.
void drainAtExit() {
  auto& exit = exitState();
  exit.closing.store(true);
  exit.stop.request_stop();
  journey_reporter_internal::stopWatch();
  {
    auto& r = running();
    std::unique_lock guard(r.lock);
    const int self = onDetachedThread ? 1 : 0;  // std::exit called from detached work
    r.done.wait_for(guard, JourneyReporter::exitWait,
                    [&] { return r.count + r.lifelong <= self; });
  }
  saveThread().close();
}

// Registers drainAtExit once. First makes the static objects a save touches (the JSON
// writer's UTF-8 check, the logger, OpenSSL's random generator, the time text), so that
// they are destroyed only after the drain has run: the exit runs its handlers and static
// destructors in the reverse order of their registration.
void armExitDrain() {
  static const bool armed = [] {
    std::string warm;
    JSONWriter::appendString(warm, "journey");
    (void)logger("journey-reporter");
    (void)randomUUID();
    (void)JourneyReporter::hourStamp(Clock::system()->now());
    (void)exitState();
    (void)running();
    return std::atexit(drainAtExit) == 0;
  }();
  (void)armed;
}

}  // namespace

namespace journey_reporter_internal {

std::mutex& reporterLock() { return reporter().lock; }

JourneyReporter::State& reporterState() { return reporter().state; }

void startDetached(std::function<void()> work, bool lifelong) {
  armExitDrain();
  if (exitState().closing.load()) return;  // the process is exiting
  std::function<void(std::function<void()>)> starter;
  {
    auto& slot = starterSlot();
    std::lock_guard guard(slot.lock);
    starter = slot.starter;
  }
  if (starter) {
    starter(std::move(work));
    return;
  }
  {
    auto& r = running();
    std::lock_guard guard(r.lock);
    ++(lifelong ? r.lifelong : r.count);
  }
  std::thread([work = std::move(work), lifelong] {
    onDetachedThread = true;
    try {
      withCancellation(exitState().stop.get_token(), work);
    } catch (const CancellationError&) {
    } catch (...) {
      VELTO_FAILED(std::current_exception());
    }
    auto& r = running();
    std::lock_guard guard(r.lock);
    --(lifelong ? r.lifelong : r.count);
    r.done.notify_all();
  }).detach();
}

}  // namespace journey_reporter_internal

std::shared_ptr<const Clock> JourneyReporter::clock() {
  auto& slot = clockSlot();
  std::lock_guard guard(slot.lock);
  return slot.clock;
}

Date JourneyReporter::now() { return clock()->now(); }

// ---- Attempts ----------------------------------------------------------------------

JourneyAttempt JourneyReporter::begin(Journey journey) {
  std::string requestID = randomUUID();
  JourneyContext context(requestID, journey);
  JourneyAttempt attempt{journey, std::move(requestID), now(), std::move(context)};
  {
    auto& r = reporter();
    std::lock_guard guard(r.lock);
    r.state.open.insert_or_assign(attempt.requestID, Open{attempt});
  }
  VELTO_POST(attempt.journey == journey, "an attempt at the journey asked for");
  return attempt;
}

JourneyAttempt JourneyReporter::beginRecord(Journey journey,
                                            const std::optional<std::string>& check) {
  if (!VELTO_PRE(JourneyCatalog::acceptsCheck(journey, check),
                 "a check of " + std::string(rawValue(journey)))) {
    throw UnexpectedFailure();
  }
  return begin(journey);
}

void JourneyReporter::endThrown(const JourneyAttempt& attempt, std::exception_ptr error,
                                const std::optional<std::string>& check,
                                std::optional<bool> cached) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const CancellationError&) {
    close(attempt);  // cancelled work is no outcome: nothing is recorded
  } catch (const VeltoError& failure) {
    attempt.fail(failure, check, cached);
  } catch (...) {
    attempt.fail({.outcome = JourneyOutcome::local, .check = check, .cached = cached});
  }
}

void JourneyReporter::fail(Journey journey, JourneyOutcome outcome,
                           std::optional<std::string> check) {
  VELTO_PRE(outcome != JourneyOutcome::ok && JourneyCatalog::acceptsCheck(journey, check),
            "a failure of the journey, with its check");
  begin(journey).fail({.outcome = outcome, .check = std::move(check)});
}

void JourneyReporter::sweep() {
  const Date moment = now();
  std::vector<JourneyAttempt> overdue;
  {
    auto& r = reporter();
    std::lock_guard guard(r.lock);
    for (const auto& [id, open] : r.state.open) {
      if (elapsedMs(open.attempt.started, moment) > budgetMs(open.attempt.journey)) {
        overdue.push_back(open.attempt);
      }
    }
  }
  for (const auto& attempt : overdue) attempt.abandon(false);
  bool closed = true;
  {
    auto& r = reporter();
    std::lock_guard guard(r.lock);
    for (const auto& attempt : overdue) closed = closed && !r.state.open.contains(attempt.requestID);
  }
  VELTO_POST(closed, "swept attempts are closed");
}

JourneyReporter::ErrorOutcome JourneyReporter::outcome(const VeltoError& error) {
  if (error.status) {
    return {JourneyOutcome::http, error.status,
            error.reason ? *error.reason : std::string(rawValue(error.code))};
  }
  if (error.transportCode) return {transportOutcome(*error.transportCode), std::nullopt, std::nullopt};
  const std::string word(rawValue(error.code));
  switch (error.code) {
    case VeltoError::Code::unauthorized:
    case VeltoError::Code::needsPerson:
    case VeltoError::Code::notAllowed:
      return {JourneyOutcome::refused, std::nullopt, word};
    case VeltoError::Code::offline:
      return {JourneyOutcome::offline, std::nullopt, std::nullopt};
    case VeltoError::Code::unreadable:
      return {JourneyOutcome::unreadable, std::nullopt, std::nullopt};
    default:
      return {JourneyOutcome::local, std::nullopt, word};
  }
}

JourneyOutcome JourneyReporter::transportOutcome(int transportCode) {
  if (VeltoError::isTrustFailure(transportCode)) return JourneyOutcome::tls;
  switch (transportCode) {
    case CURLE_OPERATION_TIMEDOUT:
      return JourneyOutcome::timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return JourneyOutcome::dns;
    default:
      return JourneyOutcome::offline;
  }
}

void JourneyReporter::end(const JourneyAttempt& attempt, JourneyOutcome outcome,
                          std::optional<int> status, std::optional<std::string> code,
                          std::optional<std::string> check, std::optional<bool> cached) {
  Ending ending{outcome, status, std::move(code), std::move(check), 0, 0, now(), cached};
  ending.ms = elapsedMs(attempt.started, ending.end);
  // The sends made so far, read under the counter's own lock while the same hold raises it
  // by one: a send made after the ending carries the number that follows the ending's.
  ending.attempt = attempt.context.counter()->next() - 1;
  bool queued = false;
  {
    auto& r = reporter();
    std::lock_guard guard(r.lock);
    queued = noteOutcome(r.state, attempt, ending);
  }
  saveAfterEnding(queued);
}

void JourneyReporter::close(const JourneyAttempt& attempt) {
  auto& r = reporter();
  std::lock_guard guard(r.lock);
  r.state.open.erase(attempt.requestID);
}

// ---- Bookkeeping -------------------------------------------------------------------

bool JourneyReporter::noteOutcome(State& state, const JourneyAttempt& attempt,
                                  const Ending& ending) {
  // Only the first ending of an attempt is recorded.
  if (state.open.erase(attempt.requestID) == 0) return false;
  if (!state.identity) return false;

  const std::string journey(rawValue(attempt.journey));
  const std::string outcome(rawValue(ending.outcome));
  const bool ok = ending.outcome == JourneyOutcome::ok;
  std::string at = hourStamp(ending.end);
  std::string hour = hourStamp(ending.end, true);

  auto count = std::find_if(state.queue.counts.begin(), state.queue.counts.end(),
                            [&](const Count& c) { return c.journey == journey && c.hour == hour; });
  if (count != state.queue.counts.end()) {
    ++(ok ? count->ok : count->failed);
  } else {
    state.queue.counts.push_back(Count{journey, std::move(hour), ok ? 1 : 0, ok ? 0 : 1});
  }

  auto& recent = state.queue.recent;
  recent.push_back(JourneyAttemptRecord::make(journey, outcome, ending.status, attempt.requestID,
                                              at, ending.ms));
  if (recent.size() > maximumRecent) {
    recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(maximumRecent));
  }

  if (ok) return false;
  state.queue.outcomes.push_back(Outcome{journey, outcome, ending.status, ending.code,
                                         ending.check, attempt.requestID,
                                         std::max<std::int64_t>(ending.attempt, 1), ending.ms,
                                         std::move(at), state.network, ending.cached});
  (void)prune(state.queue, ending.end);
  return true;
}

void JourneyReporter::scheduleSave() {
  {
    auto& r = reporter();
    std::lock_guard guard(r.lock);
    if (r.state.saving) return;
    r.state.saving = true;
  }
  if (!saveThread().async([] { (void)saveSnapshot(); })) {
    exitState().droppedSaves.fetch_add(1);  // the process is exiting
  }
}

std::vector<JourneyAttemptRecord> JourneyReporter::recentAttempts() {
  std::vector<JourneyAttemptRecord> recent;
  {
    auto& r = reporter();
    std::lock_guard guard(r.lock);
    recent = r.state.queue.recent;
  }
  VELTO_POST(recent.size() <= maximumRecent, "the last attempts, bounded");
  return recent;
}

std::string JourneyReporter::diagnosticsText() {
  std::optional<ClientIdentity> identity;
  {
    auto& r = reporter();
    std::lock_guard guard(r.lock);
    identity = r.state.identity;
  }
  const std::string head =
      identity ? identity->client() + "\ninstall " + identity->install : std::string("unknown");
  std::string text = head;
  for (const auto& record : recentAttempts()) {
    text += '\n';
    text += record.line();
  }
  VELTO_POST(text.starts_with(head), "the install named first");
  return text;
}

// ---- Saves -------------------------------------------------------------------------

bool JourneyReporter::saveSnapshot() {
  try {
    return saveThread().sync([] {
      Queue copy;
      std::optional<std::filesystem::path> folder;
      {
        auto& r = reporter();
        std::lock_guard guard(r.lock);
        r.state.saving = false;
        copy = r.state.queue;
        folder = r.state.folder;
      }
      return saveQueue(copy, folder);
    });
  } catch (const SerialQueue::Closed&) {
    exitState().droppedSaves.fetch_add(1);  // the process is exiting
    return false;
  }
}

bool JourneyReporter::saveAndWait() { return saveSnapshot(); }

// ---- Test seams --------------------------------------------------------------------

namespace journey_reporter_testing {

void reset() {
  {
    auto& r = running();
    std::unique_lock guard(r.lock);
    r.done.wait(guard, [&] { return r.count == 0; });
  }
  saveThread().sync([] {});
  {
    auto& r = reporter();
    std::lock_guard guard(r.lock);
    r.state = JourneyReporter::State{};
  }
  setClock(Clock::system());
  setTaskStarter({});
  journey_reporter_internal::resetConfiguration();
  flushRequestCount.store(0);
  journey_reporter_internal::resetFileWrites();
}

void setTaskStarter(std::function<void(std::function<void()>)> starter) {
  auto& slot = starterSlot();
  std::lock_guard guard(slot.lock);
  slot.starter = std::move(starter);
}

void setClock(std::shared_ptr<const Clock> clock) {
  auto& slot = clockSlot();
  std::lock_guard guard(slot.lock);
  slot.clock = std::move(clock);
}

void install(const ClientIdentity& identity, std::optional<std::filesystem::path> folder) {
  auto& r = reporter();
  std::lock_guard guard(r.lock);
  r.state.identity = identity;
  r.state.folder = std::move(folder);
  r.state.loaded = true;
}

void setQueue(JourneyReporter::Queue queue) {
  auto& r = reporter();
  std::lock_guard guard(r.lock);
  r.state.queue = std::move(queue);
}

void setNetwork(std::string word) {
  auto& r = reporter();
  std::lock_guard guard(r.lock);
  r.state.network = std::move(word);
}

JourneyReporter::State state() {
  auto& r = reporter();
  std::lock_guard guard(r.lock);
  return r.state;
}

SerialQueue& saveQueue() { return saveThread(); }

std::int64_t savesDroppedAtExit() { return exitState().droppedSaves.load(); }

std::int64_t flushRequests() { return flushRequestCount.load(); }

}  // namespace journey_reporter_testing
}  // namespace velto
