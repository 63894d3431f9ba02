// ConnectionSlots: at most a fixed number of transfers at once; a caller waiting for a slot
// leaves when its task is cancelled.
//
// Not a connection pool: it only counts, the transport keeps the connections.
#ifndef VELTO_CLIENT_PEOPLE_CONNECTION_SLOTS_H_
#define VELTO_CLIENT_PEOPLE_CONNECTION_SLOTS_H_

#include <condition_variable>
#include <mutex>

#include "client/core/task.h"
#include "contract/cancellation_error.h"

namespace velto {

// Thread safety: every member may be called from any thread. Not copyable.
class ConnectionSlots {
 public:
  explicit ConnectionSlots(int count) : free_(count) {}
  ConnectionSlots(const ConnectionSlots&) = delete;
  ConnectionSlots& operator=(const ConnectionSlots&) = delete;

  // Takes a slot, waiting for one; throws CancellationError when the running task is
  // cancelled before one is free.
  void acquire() {
    std::unique_lock guard(lock_);
    if (!changed_.wait(guard, currentStopToken(), [&] { return free_ > 0; })) {
      throw CancellationError();
    }
    --free_;
  }

  // Gives a slot back.
  void release() {
    {
      const std::lock_guard guard(lock_);
      ++free_;
    }
    changed_.notify_one();
  }

  // A slot held for the length of a scope.
  class Held {
   public:
    explicit Held(ConnectionSlots& slots) : slots_(slots) { slots_.acquire(); }
    ~Held() { slots_.release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    ConnectionSlots& slots_;
  };

 private:
  std::mutex lock_;
  std::condition_variable_any changed_;
  int free_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_CONNECTION_SLOTS_H_
