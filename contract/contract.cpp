#include "contract/contract.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include "contract/check.h"
#include "contract/internal/contract_testing.h"
#include "contract/internal/host_log_sink.h"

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
// A check site that has a fold slot, and the place text of its violations.
struct SitedPlace {
  std::size_t slot = 0;
  std::string place;
};

struct ReportingSlot {
  std::mutex lock;
  Contract::Reporting value;
  // The fold slots claimed so far, in the order they were claimed.
  std::vector<SitedPlace> sited;
};

// Whether a handler is installed; read without the handler lock by the fold of a sited check.
std::atomic<bool> handlerInstalled{false};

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

// The system's monotonic uptime at the resolution of the kernel's tick: a few nanoseconds to
// read, and plenty for a fold window of an hour.
double uptime() {
  if (uptimeReplaced.load(std::memory_order_relaxed)) [[unlikely]] {
    return replacedUptime.load();
  }
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// ---- The fold of sited checks ---------------------------------------------------------
//
// A check made by the macros has a static site. The first time the production path meets a
// violation from a site it claims a fold slot for it; while the site's place is held
// within its hour, the slot carries the place's `at`, and a later failure at the site only
// finds the slot by the site's address and adds one to its repeat count: no lock, no text.
// Slots are found without a lock by linear probing from a hash of the address; a slot is
// claimed under the reporting lock and keeps its site until a test reset, so a reader that
// found its site keeps the right slot. The repeat counts join the places' `repeats` under
// the reporting lock (see drainSites); with the table full, a site simply takes the path
// every unsited check takes.

constexpr std::size_t kSiteSlots = 1024;  // a power of two
constexpr std::size_t kSiteProbes = 16;
constexpr double kUnarmed = -std::numeric_limits<double>::infinity();

struct SiteSlot {
  std::atomic<const ContractSite*> site{nullptr};
  // The `at` of the site's place while it is held, else -infinity (never folds).
  std::atomic<double> at{kUnarmed};
  // Failures folded here and not yet added to the place.
  std::atomic<std::int64_t> repeats{0};
};

// Constant-initialised and trivially destroyed: usable by any thread until the very end.
SiteSlot siteSlots[kSiteSlots];

std::size_t siteHash(const ContractSite* site) {
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(site));
  return static_cast<std::size_t>(((bits >> 3) * 0x9E3779B97F4A7C15ull) >> 54) &
         (kSiteSlots - 1);
}

SiteSlot* findSite(const ContractSite* site) {
  const std::size_t start = siteHash(site);
  for (std::size_t probe = 0; probe < kSiteProbes; ++probe) {
    SiteSlot& slot = siteSlots[(start + probe) & (kSiteSlots - 1)];
    const ContractSite* held = slot.site.load(std::memory_order_acquire);
    if (held == site) return &slot;
    if (held == nullptr) return nullptr;
  }
  return nullptr;
}

// The slot of `site`, claimed for it when it has none (under the reporting lock); null
// when its probe run is full.
SiteSlot* claimSite(ReportingSlot& reporting, const ContractSite* site, const std::string& place) {
  const std::size_t start = siteHash(site);
  for (std::size_t probe = 0; probe < kSiteProbes; ++probe) {
    const std::size_t index = (start + probe) & (kSiteSlots - 1);
    SiteSlot& slot = siteSlots[index];
    const ContractSite* held = slot.site.load(std::memory_order_acquire);
    if (held == site) return &slot;
    if (held != nullptr) continue;
    slot.at.store(kUnarmed, std::memory_order_relaxed);
    slot.repeats.store(0, std::memory_order_relaxed);
    slot.site.store(site, std::memory_order_release);
    reporting.sited.push_back(SitedPlace{index, place});
    return &slot;
  }
  return nullptr;
}

// Adds the repeats folded at every site to their places (to `dropped` when the place is no
// longer held). Under the reporting lock.
void drainSites(ReportingSlot& reporting) {
  auto& state = reporting.value;
  for (const auto& sited : reporting.sited) {
    const std::int64_t folded = siteSlots[sited.slot].repeats.exchange(0);
    if (folded == 0) continue;
    if (const auto place = state.reported.find(sited.place); place != state.reported.end()) {
      place->second.repeats = ContractCounts::add(place->second.repeats, folded);
    } else {
      state.dropped = ContractCounts::add(state.dropped, folded);
    }
  }
}

// Lets `site` fold while `place` is held: its slot takes the place's `at`, or stops folding
// when the place is not held. Under the reporting lock.
void armSite(ReportingSlot& reporting, const ContractSite* site, const std::string& place) {
  if (site == nullptr) return;
  const auto held = reporting.value.reported.find(place);
  if (held == reporting.value.reported.end()) {
    if (SiteSlot* slot = findSite(site)) slot->at.store(kUnarmed, std::memory_order_release);
    return;
  }
  if (SiteSlot* slot = claimSite(reporting, site, place)) {
    slot->at.store(held->second.at, std::memory_order_release);
  }
}

// Stops the sites of places no longer held from folding. Under the reporting lock.
void disarmDroppedSites(ReportingSlot& reporting) {
  for (const auto& sited : reporting.sited) {
    if (!reporting.value.reported.contains(sited.place)) {
      siteSlots[sited.slot].at.store(kUnarmed, std::memory_order_release);
    }
  }
}

// Gives every slot back (tests only; no check runs at the same time).
void clearSites(ReportingSlot& reporting) {
  for (const auto& sited : reporting.sited) {
    SiteSlot& slot = siteSlots[sited.slot];
    slot.site.store(nullptr, std::memory_order_relaxed);
    slot.at.store(kUnarmed, std::memory_order_relaxed);
    slot.repeats.store(0, std::memory_order_relaxed);
  }
  reporting.sited.clear();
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
  return log_internal::makeLogger(std::string(kLoggerName), std::move(sink));
}

// The logger of the violation handling: a private one (not in spdlog's registry) writing
// to the host's log sink (standard error unless set), made at first use; tests may swap in
// one that captures.
struct LogSlot {
  std::mutex lock;
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<CaptureSink> capture;
};

LogSlot& logSlot() {
  static auto* slot = [] {
    auto* made = new LogSlot;
    made->logger = makeLogger(log_internal::hostSink());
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

// The production path, for a violation made at `site` (null: not by a macro's check).
void produce(const ContractViolation& violation, const ContractSite* site);
// Routing, for a violation made at `site` (null: not by a macro's check).
void routeFrom(const ContractViolation& violation, const ContractSite* site);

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
    handlerInstalled.store(slot.handler != nullptr, std::memory_order_release);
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
  contract_internal::routeFrom(violation, nullptr);
}

namespace contract_internal {

void routeFrom(const ContractViolation& violation, const ContractSite* site) {
  std::shared_ptr<const Contract::Handler> handler;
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
  if (Contract::mode() == Contract::Mode::development) Contract::keepAndStop(violation);
  produce(violation, site);
}

}  // namespace contract_internal

void Contract::reportInProduction(const ContractViolation& violation) {
  contract_internal::produce(violation, nullptr);
}

namespace contract_internal {

void produce(const ContractViolation& violation, const ContractSite* site) {
  std::string place = placeOf(violation);
  const double now = uptime();
  const std::uint64_t thread = currentThreadID();

  auto& slot = reportingSlot();
  std::unique_lock guard(slot.lock);
  auto& state = slot.value;
  putBackStale(state, now);
  drainSites(slot);

  std::int64_t prior = 0;
  if (const auto found = state.reported.find(place); found != state.reported.end()) {
    if (now - found->second.at < Contract::foldFor) {
      found->second.repeats = ContractCounts::add(found->second.repeats, 1);
      armSite(slot, site, place);
      return;
    }
    prior = found->second.repeats;
  } else if (state.reported.size() >= kMostPlaces) {
    sweep(state, now);
    disarmDroppedSites(slot);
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
    state.reported.insert_or_assign(place, Contract::Place{now, 0});
    state.dropped = 0;
    armSite(slot, site, place);
    state.threads.insert_or_assign(thread, Contract::Carried{now, std::move(place), counts});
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
    drainSites(slot);
    const auto carried = state.threads.find(thread);
    if (carried != state.threads.end() && carried->second.since == now) {
      const Contract::Carried mine = std::move(carried->second);
      state.threads.erase(carried);
      if (!taken) putBack(state, mine);
    }
    return;
  }

  state.reported.insert_or_assign(place, Contract::Place{now, prior});
  state.dropped = ContractCounts::add(state.dropped, 1);
  armSite(slot, site, place);
  guard.unlock();
  log(violation);
}

void routeAt(const ContractViolation& violation, const ContractSite& site) {
  routeFrom(violation, &site);
}

bool foldAt(const ContractSite& site) noexcept {
  if (handlerInstalled.load(std::memory_order_acquire)) return false;
  if (Contract::mode() != Contract::Mode::production) return false;
  SiteSlot* slot = findSite(&site);
  if (slot == nullptr) return false;
  const double at = slot->at.load(std::memory_order_acquire);
  if (!(uptime() - at < Contract::foldFor)) return false;
  slot->repeats.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void failAt(const ContractSite& site, std::string message) {
  routeAt(ContractViolation(site.kind, std::move(message), site.file(), site.line), site);
}

}  // namespace contract_internal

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
      clearSites(slot);
    }
  }
  useSystemUptime();
  keepingWaitSeconds().store(Contract::keepingWait);
  auto& log = logSlot();
  std::lock_guard guard(log.lock);
  log.capture.reset();
  log.logger = makeLogger(log_internal::hostSink());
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
  drainSites(slot);
  return slot.value;
}

}  // namespace contract_testing
}  // namespace velto
