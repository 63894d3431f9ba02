/*
 * Every Signposter in the process shares one slot holding the installed sink. Emitting copies the
 * sink pointer out under the slot's lock and calls the sink after releasing it, so a slow sink
 * does not hold up install. With no sink, an atomic flag ends the call before the lock is touched.
 */
#include "client/telemetry/signposts.h"

#include <mutex>
#include <utility>

namespace velto {
namespace {

struct SinkSlot {
  std::mutex lock;
  std::shared_ptr<SignpostSink> sink;
  std::atomic<bool> installed{false};
};

SinkSlot& sinkSlot() {
  // Never deleted, so code that runs during static destruction at exit can still reach the slot.
  static auto* slot = new SinkSlot;
  return *slot;
}

std::shared_ptr<SignpostSink> currentSink() {
  auto& slot = sinkSlot();
  if (!slot.installed.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard guard(slot.lock);
  return slot.sink;
}

std::uint64_t nextID() {
  static std::atomic<std::uint64_t> last{0};
  // fetch_add returns the old value, so the first id is 1 and 0 stays free for events.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

bool Signposter::enabled() { return sinkSlot().installed.load(std::memory_order_acquire); }

void Signposter::install(std::shared_ptr<SignpostSink> sink) {
  auto& slot = sinkSlot();
  std::lock_guard guard(slot.lock);
  slot.installed.store(sink != nullptr, std::memory_order_release);
  slot.sink = std::move(sink);
}

void Signposter::emit(SignpostKind kind, std::string_view name, std::uint64_t id,
                      std::string_view message) const {
  const auto sink = currentSink();
  if (sink == nullptr) return;
  sink->emit(Signpost{.subsystem = subsystem_,
                      .category = category_,
                      .kind = kind,
                      .name = name,
                      .id = id,
                      .message = message});
}

void Signposter::event(std::string_view name, std::string_view message) const {
  emit(SignpostKind::event, name, 0, message);
}

std::shared_ptr<SignpostInterval> Signposter::beginInterval(std::string_view name,
                                                            std::string_view message) const {
  // The interval gets its id even when no sink is installed, so callers always have one to end.
  auto interval = std::make_shared<SignpostInterval>(name, nextID());
  emit(SignpostKind::intervalBegin, name, interval->id(), message);
  return interval;
}

void Signposter::endInterval(SignpostInterval& interval, std::string_view message) const {
  // The exchange lets just one of several racing callers see false; the others still emit an end,
  // with the error text as message.
  const bool endedBefore = interval.ended_.exchange(true, std::memory_order_acq_rel);
  emit(SignpostKind::intervalEnd, interval.name(), interval.id(),
       endedBefore ? kIntervalAlreadyEnded : message);
}

}  // namespace velto
