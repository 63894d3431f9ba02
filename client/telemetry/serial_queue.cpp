/*
 * Producers append closures to items_ under mutex_ and wake one worker thread, which takes them
 * from the front and runs each outside the lock. Closing sets stopping_, which turns new work away
 * while the worker drains what is left. A waiting caller queues a wrapper that passes its result
 * back through a promise.
 */
#include "client/telemetry/serial_queue.h"

#include <pthread.h>

#include <future>

#include "contract/cancellation_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// The queue whose item the calling thread runs, if any.
thread_local const SerialQueue* runningQueue = nullptr;

}  // namespace

// worker_ is the last member declared, so the mutex, condition variable and list exist before the
// new thread enters run.
SerialQueue::SerialQueue(std::string name)
    : worker_([this, name = std::move(name)] { run(name); }) {}

SerialQueue::~SerialQueue() { close(); }

void SerialQueue::close() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  if (isCurrent()) return;  // the worker ends after the item that closed it
  // Two threads may close at once: the second waits here for the join, then finds worker_ no
  // longer joinable.
  std::lock_guard joining(joining_);
  if (worker_.joinable()) worker_.join();
}

bool SerialQueue::closed() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

bool SerialQueue::async(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    items_.push_back(std::move(work));
  }
  ready_.notify_one();
  return true;
}

bool SerialQueue::isCurrent() const noexcept { return runningQueue == this; }

std::size_t SerialQueue::pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void SerialQueue::runAndWait(const std::function<void()>& work) {
  std::promise<void> done;
  auto finished = done.get_future();
  // The captured references stay valid because this frame blocks in get until work has returned or
  // thrown.
  const bool queued = async([&work, &done] {
    try {
      work();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  if (!queued) throw Closed();
  finished.get();
}

void SerialQueue::run(const std::string& name) {
  // Linux keeps 15 bytes of a thread name: keep the last dotted part ("journey-queue").
  const auto dot = name.find_last_of('.');
  const std::string shortName =
      (dot == std::string::npos ? name : name.substr(dot + 1)).substr(0, 15);
  ::pthread_setname_np(::pthread_self(), shortName.c_str());
  runningQueue = this;
  for (;;) {
    std::function<void()> item;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !items_.empty(); });
      if (items_.empty()) return;  // stopping, and everything queued has run
      item = std::move(items_.front());
      // Taken off before the lock is released, so pending leaves out the running item and that
      // item can itself call async.
      items_.pop_front();
    }
    try {
      item();
    } catch (const CancellationError&) {
    } catch (...) {
      VELTO_FAILED(std::current_exception());
    }
  }
}

}  // namespace velto
