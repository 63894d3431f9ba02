// The journey a request belongs to: one request id shared by every send of one operation
// or user-visible journey, the journey's word when there is one, and the count of sends
// made under that id. Bound to the running task and inherited by the tasks it spawns, so
// an operation binds it once and every request underneath reads it.
//
// Not the reporter: nothing here times or records an attempt (client/telemetry/).
#ifndef VELTO_CLIENT_CORE_JOURNEY_CONTEXT_H_
#define VELTO_CLIENT_CORE_JOURNEY_CONTEXT_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "client/core/directory_timeout_phase.h"
#include "client/core/journey.h"
#include "client/core/task_local.h"

namespace velto {

// A value: copies share one attempt counter and one directory-phase box, so a send counted
// through any copy is seen by all of them. Copying costs a string and two shared pointers.
// Safe to copy, read and count from many threads at once.
class JourneyContext {
 public:
  // The attempt counter of one request id: a whole number, 0 at creation, only ever
  // increased by `next`. Thread-safe.
  class Counter {
   public:
    // The count of sends so far.
    [[nodiscard]] std::int64_t value() const;
    // Adds 1 under the lock and returns the new count.
    std::int64_t next();

   private:
    mutable std::mutex mutex_;
    std::int64_t value_ = 0;
  };

  // The phase a directory read has reached; present only in a "chat.list" context.
  // Thread-safe; starts holding no phase.
  class DirectoryPhaseBox {
   public:
    // The phase last stored, or none.
    [[nodiscard]] std::optional<DirectoryTimeoutPhase> phase() const;
    // Stores `phase` (none clears it).
    void set(std::optional<DirectoryTimeoutPhase> phase);

   private:
    mutable std::mutex mutex_;
    std::optional<DirectoryTimeoutPhase> phase_;
  };

  // A context for `requestID` and `journey`, with a new counter at 0 and, only for the
  // "chat.list" journey, a new phase box holding no phase. The request id is stored in
  // lower case. Precondition "an attempt's request id is a UUID" (8-4-4-4-12 hexadecimal
  // digits, either case); the context is made and the id used, lower-cased, when it fails.
  JourneyContext(std::string requestID, std::optional<Journey> journey);

  // A context with a fresh random UUID in lower case as request id, for `journey`.
  [[nodiscard]] static JourneyContext fresh(std::optional<Journey> journey = std::nullopt);

  // The request id: a UUID's text in lower case.
  [[nodiscard]] const std::string& requestID() const& { return requestID_; }
  const std::string& requestID() const&& = delete;  // would dangle
  // The journey the requests belong to; none for a plain operation.
  [[nodiscard]] const std::optional<Journey>& journey() const& { return journey_; }
  const std::optional<Journey>& journey() const&& = delete;  // would dangle
  // The attempt counter shared by every copy.
  [[nodiscard]] const std::shared_ptr<Counter>& counter() const& { return counter_; }
  const std::shared_ptr<Counter>& counter() const&& = delete;  // would dangle
  // The directory-phase box shared by every copy; null unless the journey is "chat.list".
  [[nodiscard]] const std::shared_ptr<DirectoryPhaseBox>& directoryPhase() const& {
    return directoryPhase_;
  }
  const std::shared_ptr<DirectoryPhaseBox>& directoryPhase() const&& = delete;  // would dangle

  // Counts one send and returns its number: 1 for the first send under this context (any
  // copy), then 2, and so on. Concurrent sends get distinct numbers.
  std::int64_t nextSend() const;

  // Stores `phase` in the phase box (none clears it). Does nothing without a box.
  void setDirectoryPhase(std::optional<DirectoryTimeoutPhase> phase) const;

  // The context bound to the running task, or none.
  [[nodiscard]] static std::optional<JourneyContext> current();
  // The context current() answers, read in place without a copy, or null. It stays valid
  // while its binding does, so for as long as the caller runs inside the scope that bound it.
  [[nodiscard]] static const JourneyContext* currentInPlace() noexcept;

  // Runs `body` with `context` bound as the running task's context (none unbinds it) and
  // returns what `body` returns or throws what it throws. The previous binding is restored
  // when `body` ends either way; tasks spawned inside see `context`.
  template <typename Body>
  static decltype(auto) withCurrent(const std::optional<JourneyContext>& context, Body&& body) {
    task_internal::BindingScope scope(boundTo(context));
    return std::invoke(std::forward<Body>(body));
  }
  // As above for a context made for the binding (a fresh one), which is moved into it.
  template <typename Body>
  static decltype(auto) withCurrent(JourneyContext&& context, Body&& body) {
    task_internal::BindingScope scope(boundTo(std::move(context)));
    return std::invoke(std::forward<Body>(body));
  }

 private:
  static task_internal::Bindings boundTo(const std::optional<JourneyContext>& context);
  static task_internal::Bindings boundTo(JourneyContext&& context);

  static const TaskLocal<std::optional<JourneyContext>> binding_;

  std::string requestID_;
  std::optional<Journey> journey_;
  std::shared_ptr<Counter> counter_;
  std::shared_ptr<DirectoryPhaseBox> directoryPhase_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_JOURNEY_CONTEXT_H_
