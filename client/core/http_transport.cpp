/*
 * Holds the transport code that needs no network library: the time limit, the resume signal, the
 * redirect rules and a fallback transfer. The fallback, made by start(), keeps references to the
 * transport and the exchange and runs perform() within one step.
 */
#include "client/core/http_transport.h"

#include <atomic>
#include <memory>
#include <utility>

#include "client/core/bounded_fetch.h"

namespace velto {

std::chrono::nanoseconds exchangeLimit(double seconds) noexcept {
  constexpr double kYear = 365.0 * 24 * 3600;
  // The negated test also catches NaN, which fails every ordering: NaN, 0 and -5 all become one
  // millisecond.
  const double bounded = !(seconds > 0.001) ? 0.001 : seconds > kYear ? kYear : seconds;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(bounded));
}

void TransferResumer::resume() {
  std::lock_guard lock(mutex_);
  requested_ = true;
  // Called under the lock, so unbind() cannot return while a wake is running; `wake` must
  // therefore not call back into this object.
  if (wake_) wake_();
}

bool TransferResumer::takeResume() noexcept {
  std::lock_guard lock(mutex_);
  return std::exchange(requested_, false);
}

void TransferResumer::bind(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void TransferResumer::unbind() {
  std::lock_guard lock(mutex_);
  wake_ = nullptr;
}

namespace {

// A transfer of a transport that can only run an exchange whole: the first step does.
class WholeTransfer final : public HTTPTransfer {
 public:
  WholeTransfer(HTTPTransport& transport, const HTTPExchange& exchange)
      : transport_(transport), exchange_(exchange) {}

  bool step(const std::stop_token& stop) override {
    if (done_) return false;
    done_ = true;
    // Reading the flag clears it, so one interrupt() ends one step and the next runs the exchange.
    if (interrupted_.exchange(false)) {
      done_ = false;
      return true;
    }
    HTTPExchange exchange = exchange_;
    exchange.stop = stop;
    // `done_` is already set, so an exception from a callback leaves the transfer ended.
    result_ = transport_.perform(exchange);
    return false;
  }
  const HTTPTransferResult& result() const noexcept override { return result_; }
  void interrupt() noexcept override { interrupted_ = true; }

 private:
  HTTPTransport& transport_;
  const HTTPExchange& exchange_;
  HTTPTransferResult result_;
  bool done_ = false;
  std::atomic<bool> interrupted_{false};
};

}  // namespace

std::unique_ptr<HTTPTransfer> HTTPTransport::start(const HTTPExchange& exchange) {
  return std::make_unique<WholeTransfer>(*this, exchange);
}

RedirectRule RedirectRule::none() { return RedirectRule{}; }

RedirectRule RedirectRule::sameOriginOnly() {
  return RedirectRule{
      .allowed = [](std::string_view from, std::string_view to) { return sameOrigin(from, to); },
      .failWhenRefused = true,
  };
}

}  // namespace velto
