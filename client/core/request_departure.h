// RequestDeparture: tells an operation afterwards whether a request of its call may have
// reached the server, so a failed send can say "check before you try again" only when the
// server may have acted.
//
// Not a delivery receipt: true means a request was handed to the HTTP client, not that the
// server saw it.
#ifndef VELTO_CLIENT_CORE_REQUEST_DEPARTURE_H_
#define VELTO_CLIENT_CORE_REQUEST_DEPARTURE_H_

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "client/core/task_local.h"

namespace velto {

// A flag, false at creation, set once and never cleared by the request path just before a
// request is handed to the HTTP client.
//
//   auto departure = std::make_shared<RequestDeparture>();
//   try {
//     RequestDeparture::withCurrent(departure, [&] { tools.call<Sent>(tool, input, 30); });
//   } catch (const VeltoError&) {
//     if (!departure->mayHaveLeft()) ... the server cannot have seen it ...
//   }
//
// Thread safety: every member may be called from any thread. Shared by reference
// (std::shared_ptr); not copyable.
class RequestDeparture {
 public:
  RequestDeparture() = default;
  RequestDeparture(const RequestDeparture&) = delete;
  RequestDeparture& operator=(const RequestDeparture&) = delete;

  // Whether a request of the call was handed to the HTTP client. False: the call failed
  // before sending (its checks, its input, its token) and the server cannot have seen it.
  [[nodiscard]] bool mayHaveLeft() const noexcept { return left_.load(std::memory_order_acquire); }

  // Marks that a request is being handed over. Only the request path calls this.
  void markLeft() noexcept { left_.store(true, std::memory_order_release); }

  // The departure bound to the running task (inherited by the tasks it spawns), or null.
  [[nodiscard]] static std::shared_ptr<RequestDeparture> current();

  // Marks the departure bound to the running task, when there is one.
  static void markCurrentLeft() noexcept;

  // Runs `body` with `departure` bound to the running task and returns or throws what
  // `body` does; the previous binding is restored afterwards either way.
  template <typename Body>
  static decltype(auto) withCurrent(std::shared_ptr<RequestDeparture> departure, Body&& body) {
    return binding_.withValue(std::move(departure), std::forward<Body>(body));
  }

 private:
  static const TaskLocal<std::shared_ptr<RequestDeparture>> binding_;

  std::atomic<bool> left_{false};
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_REQUEST_DEPARTURE_H_
