// Task-bound values: a value bound for the length of one scope on the running task and
// seen by every task the scope starts through the spawn helper (client/core/task.h).
//
// Not for process-wide state or for passing results back: a binding flows down to the
// tasks a scope starts, never up or sideways, and ends with its scope.
//
//   inline const TaskLocal<int> depth{0};
//   depth.withValue(2, [] { assert(depth.get() == 2); });   // 0 again afterwards
//
#ifndef VELTO_CLIENT_CORE_TASK_LOCAL_H_
#define VELTO_CLIENT_CORE_TASK_LOCAL_H_

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace velto {

namespace task_internal {

// One binding of one task-local value. Nodes are immutable once made and form a list from
// the innermost binding outwards, so a spawned task can share its parent's list as it is.
struct BindingNode {
  BindingNode(const void* key, std::shared_ptr<const BindingNode> next)
      : key(key), next(std::move(next)) {}
  virtual ~BindingNode() = default;

  const void* key;
  std::shared_ptr<const BindingNode> next;
};

template <typename T>
struct TypedBindingNode final : BindingNode {
  TypedBindingNode(const void* key, T value, std::shared_ptr<const BindingNode> next)
      : BindingNode(key, std::move(next)), value(std::move(value)) {}
  T value;
};

using Bindings = std::shared_ptr<const BindingNode>;

// The bindings of the running thread's task (none on a thread nobody bound anything on).
[[nodiscard]] const Bindings& currentBindings() noexcept;

// Makes `bindings` the running thread's bindings until the scope ends, then restores the
// ones it replaced, also when the scope is left by an exception.
class BindingScope {
 public:
  explicit BindingScope(Bindings bindings) noexcept;
  ~BindingScope();
  BindingScope(const BindingScope&) = delete;
  BindingScope& operator=(const BindingScope&) = delete;

 private:
  Bindings previous_;
};

}  // namespace task_internal

// A value bound to the running task for the length of a scope.
//
// Declare each one with static storage duration (a namespace-scope `inline const` or a
// static member): its address identifies it, and it must outlive every binding of it.
// Reading and binding are safe from any thread; each thread sees the bindings of its own
// task. A binding costs one allocation; reading walks the bindings made around it.
template <typename T>
class TaskLocal {
 public:
  // A task-local whose value is `defaultValue` wherever nothing is bound.
  explicit TaskLocal(T defaultValue = T{}) : default_(std::move(defaultValue)) {}
  TaskLocal(const TaskLocal&) = delete;
  TaskLocal& operator=(const TaskLocal&) = delete;

  // The value bound by the innermost enclosing `withValue` of this task or of the tasks
  // that started it, else the default. A copy, so it stays valid after the scope ends.
  [[nodiscard]] T get() const {
    const T* value = bound();
    return value != nullptr ? *value : default_;
  }

  // The value bound by the innermost enclosing `withValue` of this task or of the tasks that
  // started it, read in place, or null where nothing is bound (the default is not given). It
  // stays valid while that binding does, so for as long as the caller runs inside its scope.
  [[nodiscard]] const T* bound() const noexcept {
    for (const task_internal::BindingNode* node = task_internal::currentBindings().get();
         node != nullptr; node = node->next.get()) {
      if (node->key == this) return &static_cast<const task_internal::TypedBindingNode<T>*>(node)->value;
    }
    return nullptr;
  }

  // Runs `body` with `value` bound, and returns what `body` returns or throws what it
  // throws. The previous value is bound again when `body` ends either way. Tasks spawned
  // inside `body` see `value` for as long as they run.
  template <typename Body>
  decltype(auto) withValue(T value, Body&& body) const {
    task_internal::BindingScope scope(boundTo(std::move(value)));
    return std::invoke(std::forward<Body>(body));
  }

  // The running task's bindings with `value` bound on top, for a `BindingScope`; what
  // `withValue` binds. For wrappers that make the bindings out of line.
  [[nodiscard]] task_internal::Bindings boundTo(T value) const {
    return std::make_shared<const task_internal::TypedBindingNode<T>>(
        this, std::move(value), task_internal::currentBindings());
  }

 private:
  T default_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_TASK_LOCAL_H_
