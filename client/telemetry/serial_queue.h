// A serial work queue: one worker thread that runs the work items handed to it one at a
// time, in the order they were queued. The journey reporter saves its queue file on one,
// so writes never overlap.
//
// Not a thread pool and not a task: items carry no task-bound values or cancellation, and
// an item must not wait for work queued after it on the same queue.
#ifndef VELTO_CLIENT_TELEMETRY_SERIAL_QUEUE_H_
#define VELTO_CLIENT_TELEMETRY_SERIAL_QUEUE_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace velto {

// One worker thread and its list of work items.
//
// Thread safety: every member may be called from any thread, also from inside an item.
// Not copyable or movable. Destroying a queue closes it (runs the items still queued, then
// joins the worker); never destroy it from one of its own items.
class SerialQueue {
 public:
  // What `sync` throws once the queue is closed: the work did not run.
  struct Closed : std::exception {
    [[nodiscard]] const char* what() const noexcept override { return "serial queue closed"; }
  };

  // Starts the worker. `name` ("morvetta.velto.journey-queue") names its thread by its
  // last dotted part, cut to the 15 bytes Linux keeps ("journey-queue").
  explicit SerialQueue(std::string name);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // Queues `work` to run after everything queued before it and returns at once: true, or
  // false when the queue is closed (the work is dropped). An exception an item throws is
  // reported through the contract checks as an unexpected error (a `CancellationError`
  // silently) and the worker goes on.
  bool async(std::function<void()> work);

  // Runs `work` on the queue after everything queued before it and waits for it; returns
  // what it returns and throws what it throws. Called from one of this queue's own items,
  // runs `work` at once on the calling thread instead, so it never waits for itself.
  // Throws `Closed` without running `work` when the queue is closed.
  template <typename Work>
  std::invoke_result_t<Work&> sync(Work&& work) {
    using R = std::invoke_result_t<Work&>;
    if (isCurrent()) return std::invoke(work);
    if constexpr (std::is_void_v<R>) {
      runAndWait([&] { std::invoke(work); });
    } else {
      std::optional<R> result;
      runAndWait([&] { result.emplace(std::invoke(work)); });
      return std::move(*result);
    }
  }

  // Refuses every later item, runs the items already queued, then ends the worker thread
  // and waits for it (called from one of its own items: does not wait, and the worker ends
  // after that item). Closing again does nothing.
  void close();

  // Whether `close` has begun.
  [[nodiscard]] bool closed() const;

  // Whether the calling thread is this queue's worker (it runs one of its items).
  [[nodiscard]] bool isCurrent() const noexcept;

  // The number of items queued and not yet started.
  [[nodiscard]] std::size_t pending() const;

 private:
  // Queues `work`, waits until it has run and rethrows what it threw.
  void runAndWait(const std::function<void()>& work);
  void run(const std::string& name);

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> items_;
  bool stopping_ = false;
  std::mutex joining_;  // held by the thread that joins the worker
  std::thread worker_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_SERIAL_QUEUE_H_
