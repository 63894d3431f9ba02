// Tasks: threads that carry a task context (a cancellation flag and the task-bound values of
// client/core/task_local.h), cooperative cancellation, a cancellable wait, and task groups.
//
// Not a scheduler or a thread pool: every task is one std::jthread, joined when its handle
// goes away. Operations are blocking calls; callers that want concurrency spawn tasks.
//
//   TaskGroup group;                       // children inherit this task's values and cancellation
//   std::string a, b;
//   group.spawn([&] { a = tools.call(...); });
//   group.spawn([&] { b = tools.call(...); });
//   group.waitAll();                       // a failing child cancels the others; the first
//                                          // failure in spawn order is thrown here
//
//   auto task = spawn([] { checkCancellation(); return 42; });
//   int answer = task.get();               // joins; rethrows what the body threw
//
#ifndef VELTO_CLIENT_CORE_TASK_H_
#define VELTO_CLIENT_CORE_TASK_H_

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "client/core/task_local.h"
#include "contract/cancellation_error.h"
#include "contract/unexpected_failure.h"

namespace velto {

// The cancellation of the running task: a token whose stop is requested when the task is
// cancelled. On a thread that is no task and runs in no `withCancellation` scope, a token
// that can never be stopped.
[[nodiscard]] std::stop_token currentStopToken() noexcept;

// Whether the running task has been cancelled.
[[nodiscard]] bool isCancelled() noexcept;

// A cancellation point: throws `CancellationError` when the running task has been
// cancelled, else returns.
void checkCancellation();

// Waits for `duration` on the steady clock, waking early when the running task is
// cancelled. Throws `CancellationError` when the task is cancelled before or during the
// wait. A zero or negative duration only checks for cancellation.
void sleepFor(std::chrono::nanoseconds duration);

namespace task_internal {

// What keeps the links behind the running thread's cancellation alive. Tasks spawned on
// the thread hold it too, so a task that outlives the scope that linked its parent's
// cancellation to another token is still cancelled through that token.
using CancellationOwner = std::shared_ptr<const void>;
[[nodiscard]] const CancellationOwner& currentCancellationOwner() noexcept;

// Sets the running thread's cancellation (and its owner) until the scope ends.
class CancellationScope {
 public:
  CancellationScope(std::stop_token token, CancellationOwner owner) noexcept;
  ~CancellationScope();
  CancellationScope(const CancellationScope&) = delete;
  CancellationScope& operator=(const CancellationScope&) = delete;

 private:
  std::stop_token previousToken_;
  CancellationOwner previousOwner_;
};

// Requests stop on a source; the callback that links a child's cancellation to its parent.
struct RequestStop {
  std::stop_source source;
  void operator()() noexcept { source.request_stop(); }
};
using StopLink = std::stop_callback<RequestStop>;

// Makes the running thread's cancellation one that is requested when `token`'s stop or the
// cancellation it replaces is requested, until the scope ends.
class LinkedCancellationScope {
 public:
  explicit LinkedCancellationScope(std::stop_token token);
  ~LinkedCancellationScope();
  LinkedCancellationScope(const LinkedCancellationScope&) = delete;
  LinkedCancellationScope& operator=(const LinkedCancellationScope&) = delete;

 private:
  struct Links;
  std::shared_ptr<const Links> links_;
  CancellationScope scope_;
};

// Lets `spawnLinked` fill in a new handle.
struct TaskAccess;

// Reports the broken rule of `Task::get` on a handle without a result and throws
// `UnexpectedFailure`.
[[noreturn]] void resultReadTwice();

// What a task's thread leaves behind: its value or its failure.
template <typename R>
struct TaskResult {
  std::conditional_t<std::is_void_v<R>, std::monostate, std::optional<R>> value;
  std::exception_ptr error;
};

}  // namespace task_internal

// Runs `body` on the calling thread with a cancellation that is requested when `token`'s
// stop is requested or the running task is cancelled; returns or throws what `body` does.
// For host threads of their own (a std::jthread's token) and for tests.
template <typename Body>
decltype(auto) withCancellation(std::stop_token token, Body&& body) {
  task_internal::LinkedCancellationScope scope(std::move(token));
  return std::invoke(std::forward<Body>(body));
}

// A handle to one running task. Move-only; destroying or reassigning a handle whose task
// still runs cancels the task and waits for it, so a task never outlives its handle.
template <typename R>
class Task {
 public:
  Task() = default;
  Task(Task&&) noexcept = default;
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      finish();
      result_ = std::move(other.result_);
      source_ = std::move(other.source_);
      link_ = std::move(other.link_);
      thread_ = std::move(other.thread_);
    }
    return *this;
  }
  ~Task() { finish(); }

  // Requests the task's cancellation; it stops at its next cancellation point.
  void cancel() noexcept { source_.request_stop(); }

  // Waits until the task's body has returned or thrown. Never throws.
  void join() noexcept {
    if (thread_.joinable()) thread_.join();
  }

  // Waits for the task, then returns what its body returned or rethrows what it threw.
  // Call once: on a handle that holds no task (default-made, moved from, or already read)
  // the precondition "a task's result is read once" fails and `UnexpectedFailure` is thrown.
  R get() {
    if (!result_) task_internal::resultReadTwice();
    join();
    auto result = std::move(result_);
    if (result->error) std::rethrow_exception(result->error);
    if constexpr (!std::is_void_v<R>) return std::move(*result->value);
  }

  // Whether the handle holds a task whose result was not yet read.
  [[nodiscard]] bool valid() const noexcept { return result_ != nullptr; }

 private:
  friend struct task_internal::TaskAccess;

  // Cancels a task that still runs and waits for it; then drops the parent's link.
  void finish() noexcept {
    if (thread_.joinable()) {
      source_.request_stop();
      thread_.join();
    }
    link_.reset();
  }

  std::shared_ptr<task_internal::TaskResult<R>> result_;
  // The task's cancellation; its token is the one the task's thread sees.
  std::stop_source source_{std::nostopstate};
  std::unique_ptr<task_internal::StopLink> link_;
  std::jthread thread_;
};

namespace task_internal {
struct TaskAccess {
  template <typename R>
  static void fill(Task<R>& task, std::shared_ptr<TaskResult<R>> result, std::stop_source source,
                   std::unique_ptr<StopLink> link, std::jthread thread) {
    task.result_ = std::move(result);
    task.source_ = std::move(source);
    task.link_ = std::move(link);
    task.thread_ = std::move(thread);
  }
};
}  // namespace task_internal

// Starts `body` on a new thread as a child of the task whose cancellation is `parent`: the
// child sees the task-bound values bound where this is called, and its cancellation is
// requested when `parent`'s stop is (also when it already is). Returns the child's handle.
template <typename Body>
[[nodiscard]] auto spawnLinked(std::stop_token parent, Body&& body)
    -> Task<std::invoke_result_t<std::decay_t<Body>&>> {
  using R = std::invoke_result_t<std::decay_t<Body>&>;
  Task<R> task;
  auto result = std::make_shared<task_internal::TaskResult<R>>();
  // Linked before the thread starts, so a child of a cancelled parent starts cancelled.
  std::stop_source source;
  auto link = std::make_unique<task_internal::StopLink>(std::move(parent),
                                                        task_internal::RequestStop{source});
  std::jthread thread(
      [result, token = source.get_token(), bindings = task_internal::currentBindings(),
       owner = task_internal::currentCancellationOwner(),
       body = std::forward<Body>(body)]() mutable {
        task_internal::BindingScope values(std::move(bindings));
        task_internal::CancellationScope cancellation(std::move(token), std::move(owner));
        try {
          if constexpr (std::is_void_v<R>) {
            std::invoke(body);
          } else {
            result->value.emplace(std::invoke(body));
          }
        } catch (...) {
          result->error = std::current_exception();
        }
      });
  task_internal::TaskAccess::fill(task, std::move(result), std::move(source), std::move(link),
                                  std::move(thread));
  return task;
}

// Starts `body` on a new thread as a child of the running task: it inherits the task-bound
// values and the cancellation of the caller. Returns the child's handle; see `Task`.
template <typename Body>
[[nodiscard]] auto spawn(Body&& body) {
  return spawnLinked(currentStopToken(), std::forward<Body>(body));
}

// Children that run together and are waited for together. A child that throws anything but
// `CancellationError` cancels the whole group, so its siblings stop at their next
// cancellation point. The group is a child of the task that made it: cancelling that task
// cancels the group.
//
// Spawn and wait from the thread that made the group. Destroying a group cancels the
// children still running and waits for them.
class TaskGroup {
 public:
  TaskGroup();
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Starts `body` (returning nothing) as a child of the group, with the task-bound values
  // bound where this is called. A child started after the group was cancelled starts
  // cancelled.
  template <typename Body>
  void spawn(Body&& body) {
    children_.push_back(spawnLinked(
        source_.get_token(), [source = source_, body = std::forward<Body>(body)]() mutable {
          try {
            std::invoke(body);
          } catch (const CancellationError&) {
            throw;
          } catch (...) {
            source.request_stop();
            throw;
          }
        }));
  }

  // Cancels every child.
  void cancel() noexcept;

  // Whether the group has been cancelled (by `cancel`, a failing child or its parent).
  [[nodiscard]] bool isCancelled() const noexcept;

  // Waits for every child. Then rethrows the first failure in spawn order that is not a
  // `CancellationError`; when there is none but a child ended cancelled, throws
  // `CancellationError`. The children waited for are forgotten, so the group can be used
  // again (its cancellation stays).
  void waitAll();

 private:
  std::stop_source source_;
  std::unique_ptr<task_internal::StopLink> link_;
  std::vector<Task<void>> children_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_TASK_H_
