// UnstructuredTask: work started on a thread of its own that outlives the caller who started
// it, shared by everyone who holds its handle: it sees the task-bound values (the journey
// context among them) bound where it was started, has a cancellation of its own (cancelling
// the starter does not cancel it), and hands its one result to every waiter; a waiter may
// wait as a cancellation point of its own task.
//
// Not a structured child (client/core/task.h: a Task is joined when its handle goes away);
// nothing joins this thread, so the body must end on its own and hold what it uses.
#ifndef VELTO_CLIENT_PEOPLE_UNSTRUCTURED_TASK_H_
#define VELTO_CLIENT_PEOPLE_UNSTRUCTURED_TASK_H_

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include "client/core/task.h"
#include "client/core/task_local.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"

namespace velto {

// A handle to one piece of work. A value: copies refer to the same work, and compare equal.
// Thread safety: every member may be called from any thread.
template <typename R>
class UnstructuredTask {
  using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;

  struct State {
    std::mutex lock;
    // Any: a waiter's stop token wakes it too.
    std::condition_variable_any finished;
    std::optional<Stored> result;
    std::stop_source stop;
  };

 public:
  // Starts `body` on a new thread with the running task's bound values. The body should not
  // throw; an error it throws anyway is reported as unexpected and the result is a
  // value-initialized R.
  template <typename Body>
  [[nodiscard]] static UnstructuredTask start(Body body) {
    UnstructuredTask task(std::make_shared<State>());
    std::thread([state = task.state_, bindings = task_internal::currentBindings(),
                 body = std::move(body)]() mutable {
      task_internal::BindingScope values(std::move(bindings));
      Stored value{};
      try {
        if constexpr (std::is_void_v<R>) {
          withCancellation(state->stop.get_token(), body);
        } else {
          value = withCancellation(state->stop.get_token(), body);
        }
      } catch (...) {
        VELTO_FAILED(std::current_exception());
      }
      const std::lock_guard guard(state->lock);
      state->result.emplace(std::move(value));
      state->finished.notify_all();
    }).detach();
    return task;
  }

  // Requests the work's cancellation; it stops at its next cancellation point.
  void cancel() const noexcept { state_->stop.request_stop(); }

  // Waits until the work has ended and returns (a copy of) its result. Waiting is not
  // cancelled with the waiter's task.
  Stored value() const {
    std::unique_lock guard(state_->lock);
    state_->finished.wait(guard, [&] { return state_->result.has_value(); });
    return *state_->result;
  }

  // value() as a cancellation point of the waiter's task: throws `CancellationError` when
  // that task is cancelled before the work has ended (also when it already is). The work
  // goes on; a result already there is returned.
  Stored valueUnlessCancelled() const {
    std::unique_lock guard(state_->lock);
    if (!state_->finished.wait(guard, currentStopToken(),
                               [&] { return state_->result.has_value(); })) {
      throw CancellationError();
    }
    return *state_->result;
  }

  // Waits at most `bound` for the work to end; whether it has.
  [[nodiscard]] bool waitFor(std::chrono::nanoseconds bound) const {
    std::unique_lock guard(state_->lock);
    return state_->finished.wait_for(guard, bound, [&] { return state_->result.has_value(); });
  }

  friend bool operator==(const UnstructuredTask& a, const UnstructuredTask& b) noexcept {
    return a.state_ == b.state_;
  }

 private:
  explicit UnstructuredTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_UNSTRUCTURED_TASK_H_
