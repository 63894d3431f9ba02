#include "client/core/task.h"

#include <condition_variable>
#include <mutex>

#include "contract/check.h"

namespace velto {
namespace {

// The task context of the running thread. A thread started by the spawn helper fills it
// in from its parent; any other thread starts with no bindings and no cancellation.
struct TaskContext {
  task_internal::Bindings bindings;
  std::stop_token stop;
  task_internal::CancellationOwner stopOwner;
};

TaskContext& context() noexcept {
  thread_local TaskContext current;
  return current;
}

}  // namespace

namespace task_internal {

const Bindings& currentBindings() noexcept { return context().bindings; }

BindingScope::BindingScope(Bindings bindings) noexcept
    : previous_(std::exchange(context().bindings, std::move(bindings))) {}

BindingScope::~BindingScope() { context().bindings = std::move(previous_); }

const CancellationOwner& currentCancellationOwner() noexcept { return context().stopOwner; }

CancellationScope::CancellationScope(std::stop_token token, CancellationOwner owner) noexcept
    : previousToken_(std::exchange(context().stop, std::move(token))),
      previousOwner_(std::exchange(context().stopOwner, std::move(owner))) {}

CancellationScope::~CancellationScope() {
  context().stop = std::move(previousToken_);
  context().stopOwner = std::move(previousOwner_);
}

struct LinkedCancellationScope::Links {
  explicit Links(std::stop_token token)
      : fromToken(std::move(token), RequestStop{source}),
        fromParent(currentStopToken(), RequestStop{source}),
        parentOwner(currentCancellationOwner()) {}

  std::stop_source source;
  StopLink fromToken;
  StopLink fromParent;
  // The parent's links must live as long as these.
  CancellationOwner parentOwner;
};

LinkedCancellationScope::LinkedCancellationScope(std::stop_token token)
    : links_(std::make_shared<const Links>(std::move(token))),
      scope_(links_->source.get_token(), links_) {}

LinkedCancellationScope::~LinkedCancellationScope() = default;

void resultReadTwice() {
  VELTO_PRE(false, "a task's result is read once");
  throw UnexpectedFailure();
}

}  // namespace task_internal

std::stop_token currentStopToken() noexcept { return context().stop; }

bool isCancelled() noexcept { return context().stop.stop_requested(); }

void checkCancellation() {
  if (isCancelled()) throw CancellationError();
}

void sleepFor(std::chrono::nanoseconds duration) {
  checkCancellation();
  if (duration <= std::chrono::nanoseconds::zero()) return;
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // Nothing notifies `wake` but the stop token, so the wait ends at the deadline or on
  // cancellation; the predicate keeps spurious wake-ups waiting.
  wake.wait_for(lock, context().stop, duration, [] { return false; });
  lock.unlock();
  checkCancellation();
}

TaskGroup::TaskGroup()
    : link_(std::make_unique<task_internal::StopLink>(currentStopToken(),
                                                      task_internal::RequestStop{source_})) {}

TaskGroup::~TaskGroup() {
  // Children hold their own links to `source_`; cancel them first so they stop soon, then
  // let each handle join its thread.
  source_.request_stop();
  children_.clear();
}

void TaskGroup::cancel() noexcept { source_.request_stop(); }

bool TaskGroup::isCancelled() const noexcept { return source_.stop_requested(); }

void TaskGroup::waitAll() {
  for (auto& child : children_) child.join();
  auto children = std::move(children_);
  children_.clear();
  std::exception_ptr failure;
  bool cancelled = false;
  for (auto& child : children) {
    try {
      child.get();
    } catch (const CancellationError&) {
      cancelled = true;
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  if (cancelled) throw CancellationError();
}

}  // namespace velto
