#include "contract/contract.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "contract/internal/contract_testing.h"

namespace velto {
namespace {

// A report still running after this many seconds counts as refused.
constexpr double kStaleAfter = 60.0;
// At most this many places are held in the reporting slot.
constexpr std::size_t kMostPlaces = 200;

// The slots are made once and never destroyed, so that a thread still failing checks
// while the process exits never meets a destroyed lock.
struct HandlerSlot {
  std::mutex lock;
  std::shared_ptr<const Contract::Handler> handler;
};
struct KeepingSlot {
  std::mutex lock;
  Contract::Keeping value;
};
struct ReportingSlot {
  std::mutex lock;
  Contract::Reporting value;
};

HandlerSlot& handlerSlot() {
  static auto* slot = new HandlerSlot;
  return *slot;
}
KeepingSlot& keepingSlot() {
  static auto* slot = new KeepingSlot;
  return *slot;
}
ReportingSlot& reportingSlot() {
  static auto* slot = new ReportingSlot;
  return *slot;
}

// A counter that threads enter and leave, and that others wait on, with a time limit,
// until it is empty. Entering takes no lock, so the keeper can enter while it holds the
// keeping lock without holding two locks.
class KeepingGroup {
 public:
  void enter() { count_.fetch_add(1); }
  void leave() {
    {
      std::lock_guard guard(lock_);
      count_.fetch_sub(1);
    }
    empty_.notify_all();
  }
  void waitAtMost(double seconds) {
    std::unique_lock guard(lock_);
    empty_.wait_for(guard, std::chrono::duration<double>(seconds),
                    [this] { return count_.load() == 0; });
  }

 private:
  std::atomic<int> count_{0};
  std::mutex lock_;
  std::condition_variable empty_;
};

KeepingGroup& keepingGroup() {
  static auto* group = new KeepingGroup;
  return *group;
}

std::atomic<double>& keepingWaitSeconds() {
  static std::atomic<double> seconds{Contract::keepingWait};
  return seconds;
}

// The uptime clock, replaceable by tests.
std::atomic<bool> uptimeReplaced{false};
std::atomic<double> replacedUptime{0};

double uptime() {
  if (uptimeReplaced.load(std::memory_order_relaxed)) [[unlikely]] {
    return replacedUptime.load();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The kernel's id of the calling thread: unique among live threads, stable for its life.
std::uint64_t currentThreadID() {
  thread_local const auto id = static_cast<std::uint64_t>(::gettid());
  return id;
}

// Keeps the text of each line for tests.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> lines() {
    std::lock_guard guard(mutex_);
    return lines_;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    lines_.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}

 private:
  std::vector<std::string> lines_;
};

constexpr std::string_view kLoggerName = "morvetta.velto.contract";

std::shared_ptr<spdlog::logger> makeLogger(spdlog::sink_ptr sink) {
  auto logger = std::make_shared<spdlog::logger>(std::string(kLoggerName), std::move(sink));
  logger->set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %l [%n] %v", spdlog::pattern_time_type::utc);
  return logger;
}

// The logger of the violation handling: a private one (not in spdlog's registry) writing
// to standard error, made at first use; tests may swap in one that captures.
struct LogSlot {
  std::mutex lock;
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<CaptureSink> capture;
};

LogSlot& logSlot() {
  static auto* slot = [] {
    auto* made = new LogSlot;
    made->logger = makeLogger(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    return made;
  }();
  return *slot;
}

// Writes the violation's description at the most severe level.
void log(const ContractViolation& violation) {
  std::shared_ptr<spdlog::logger> logger;
  {
    auto& slot = logSlot();
    std::lock_guard guard(slot.lock);
    logger = slot.logger;
  }
  logger->critical("{}", violation.description());
}

// Ends the process through its normal exit with `Contract::exitStatus`. Only the first
// thread to get here calls std::exit (two threads inside exit at once corrupt its handler
// list); a later one waits for the process to end, whose status is the same. A violation
// raised by an exit handler on the stopping thread ends the process at once.
[[noreturn]] void stopProcess(std::uint64_t thread) {
  static std::atomic<std::uint64_t> stopper{0};
  std::uint64_t none = 0;
  if (stopper.compare_exchange_strong(none, thread)) std::exit(Contract::exitStatus);
  if (none == thread) std::_Exit(Contract::exitStatus);
  for (;;) ::pause();
}

bool isPowerOfTwo(std::int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// A report that was refused (or ran too long): its counts go back into the slot.
void putBack(Contract::Reporting& state, const Contract::Carried& carried) {
  state.dropped = ContractCounts::add(state.dropped, ContractCounts::add(carried.counts.dropped, 1));
  const auto place = state.reported.find(carried.place);
  if (place != state.reported.end()) {
    place->second.repeats = ContractCounts::add(place->second.repeats, carried.counts.repeats);
  } else {
    state.dropped = ContractCounts::add(state.dropped, carried.counts.repeats);
  }
}

void putBackStale(Contract::Reporting& state, double now) {
  for (auto entry = state.threads.begin(); entry != state.threads.end();) {
    if (now - entry->second.since >= kStaleAfter) {
      putBack(state, entry->second);
      entry = state.threads.erase(entry);
    } else {
      ++entry;
    }
  }
}

// Removes the places whose hour has passed; their folded repeats become dropped.
void sweep(Contract::Reporting& state, double now) {
  for (auto entry = state.reported.begin(); entry != state.reported.end();) {
    if (now - entry->second.at >= Contract::foldFor) {
      state.dropped = ContractCounts::add(state.dropped, entry->second.repeats);
      entry = state.reported.erase(entry);
    } else {
      ++entry;
    }
  }
}

}  // namespace

namespace contract_internal {

Contract::Mode modeFor(const char* value) {
  if (value == nullptr) return Contract::Mode::production;
  const std::string_view text(value);
  return text == "stop" || text == "panic" ? Contract::Mode::development
                                           : Contract::Mode::production;
}

std::string placeOf(const ContractViolation& violation) {
  std::string place(rawValue(violation.kind()));
  place += ' ';
  place += violation.file();
  place += ':';
  place += std::to_string(violation.line());
  return place;
}

}  // namespace contract_internal

Contract::Mode Contract::mode() {
  static const Mode fixed = contract_internal::modeFor(std::getenv("VELTO_CONTRACTS"));
  return fixed;
}

void Contract::onFailure(Handler handler) {
  std::shared_ptr<const Handler> replacement;
  if (handler) replacement = std::make_shared<const Handler>(std::move(handler));
  auto& slot = handlerSlot();
  {
    std::lock_guard guard(slot.lock);
    slot.handler.swap(replacement);
  }
  // The old handler is released here, outside the lock.
}

void Contract::keepBeforeStopping(Keep keep) {
  auto& slot = keepingSlot();
  {
    std::lock_guard guard(slot.lock);
    slot.value.keep.swap(keep);
  }
}

void Contract::reportWhileRunning(Report report) {
  std::shared_ptr<const Report> replacement;
  if (report) replacement = std::make_shared<const Report>(std::move(report));
  auto& slot = reportingSlot();
  {
    std::lock_guard guard(slot.lock);
    slot.value.report.swap(replacement);
  }
}

void Contract::route(const ContractViolation& violation) {
  std::shared_ptr<const Handler> handler;
  {
    auto& slot = handlerSlot();
    std::lock_guard guard(slot.lock);
    handler = slot.handler;
  }
  if (handler) {
    // A check never throws, whatever the handler does.
    try {
      (*handler)(violation);
    } catch (...) {
    }
    return;
  }
  if (mode() == Mode::development) keepAndStop(violation);
  reportInProduction(violation);
}

void Contract::reportInProduction(const ContractViolation& violation) {
  std::string place = contract_internal::placeOf(violation);
  const double now = uptime();
  const std::uint64_t thread = currentThreadID();

  auto& slot = reportingSlot();
  std::unique_lock guard(slot.lock);
  auto& state = slot.value;
  putBackStale(state, now);

  std::int64_t prior = 0;
  if (const auto found = state.reported.find(place); found != state.reported.end()) {
    if (now - found->second.at < foldFor) {
      found->second.repeats = ContractCounts::add(found->second.repeats, 1);
      return;
    }
    prior = found->second.repeats;
  } else if (state.reported.size() >= kMostPlaces) {
    sweep(state, now);
    if (state.reported.size() >= kMostPlaces) {
      state.dropped = ContractCounts::add(state.dropped, 1);
      const auto dropped = state.dropped;
      guard.unlock();
      if (isPowerOfTwo(dropped)) log(violation);
      return;
    }
  }

  if (state.report && !state.threads.contains(thread)) {
    const ContractCounts counts(prior, state.dropped);
    state.reported.insert_or_assign(place, Place{now, 0});
    state.dropped = 0;
    state.threads.insert_or_assign(thread, Carried{now, std::move(place), counts});
    const auto report = state.report;
    guard.unlock();

    log(violation);
    bool taken = false;
    // A report closure that throws has refused the report; the check itself never throws.
    try {
      taken = (*report)(violation, counts);
    } catch (...) {
      taken = false;
    }

    guard.lock();
    const auto carried = state.threads.find(thread);
    if (carried != state.threads.end() && carried->second.since == now) {
      const Carried mine = std::move(carried->second);
      state.threads.erase(carried);
      if (!taken) putBack(state, mine);
    }
    return;
  }

  state.reported.insert_or_assign(std::move(place), Place{now, prior});
  state.dropped = ContractCounts::add(state.dropped, 1);
  guard.unlock();
  log(violation);
}

void Contract::keepAndStop(const ContractViolation& violation) {
  log(violation);
  const std::uint64_t thread = currentThreadID();

  Keep keep;
  std::optional<std::uint64_t> writer;
  {
    auto& slot = keepingSlot();
    std::lock_guard guard(slot.lock);
    if (slot.value.keep) {
      keep.swap(slot.value.keep);
      slot.value.writer = thread;
      keepingGroup().enter();
    } else {
      writer = slot.value.writer;
    }
  }

  if (keep) {
    try {
      keep(violation);
    } catch (...) {
    }
    keepingGroup().leave();
    stopProcess(thread);
  }
  if (writer && *writer != thread) keepingGroup().waitAtMost(keepingWaitSeconds().load());
  stopProcess(thread);
}

namespace contract_testing {

void resetForTesting() {
  Contract::onFailure(nullptr);
  {
    Contract::Keeping old;
    auto& slot = keepingSlot();
    {
      std::lock_guard guard(slot.lock);
      std::swap(old, slot.value);
    }
  }
  {
    Contract::Reporting old;
    auto& slot = reportingSlot();
    {
      std::lock_guard guard(slot.lock);
      std::swap(old, slot.value);
    }
  }
  useSystemUptime();
  keepingWaitSeconds().store(Contract::keepingWait);
  auto& log = logSlot();
  std::lock_guard guard(log.lock);
  log.capture.reset();
  log.logger = makeLogger(std::make_shared<spdlog::sinks::stderr_sink_mt>());
}

void setUptime(double seconds) {
  replacedUptime.store(seconds);
  uptimeReplaced.store(true);
}

void advanceUptime(double seconds) {
  double now = replacedUptime.load();
  while (!replacedUptime.compare_exchange_weak(now, now + seconds)) {
  }
}

void useSystemUptime() { uptimeReplaced.store(false); }

void setKeepingWait(double seconds) { keepingWaitSeconds().store(seconds); }

void captureLog() {
  auto capture = std::make_shared<CaptureSink>();
  auto logger = makeLogger(capture);
  auto& slot = logSlot();
  std::lock_guard guard(slot.lock);
  slot.capture = std::move(capture);
  slot.logger = std::move(logger);
}

std::vector<std::string> capturedLog() {
  std::shared_ptr<CaptureSink> capture;
  {
    auto& slot = logSlot();
    std::lock_guard guard(slot.lock);
    capture = slot.capture;
  }
  return capture ? capture->lines() : std::vector<std::string>{};
}

Contract::Reporting reporting() {
  auto& slot = reportingSlot();
  std::lock_guard guard(slot.lock);
  return slot.value;
}

}  // namespace contract_testing
}  // namespace velto
