#include "client/core/http_transport.h"

#include <utility>

#include "client/core/bounded_fetch.h"

namespace velto {

std::chrono::nanoseconds exchangeLimit(double seconds) noexcept {
  constexpr double kYear = 365.0 * 24 * 3600;
  const double bounded = !(seconds > 0.001) ? 0.001 : seconds > kYear ? kYear : seconds;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(bounded));
}

void TransferResumer::resume() {
  std::lock_guard lock(mutex_);
  requested_ = true;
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

RedirectRule RedirectRule::none() { return RedirectRule{}; }

RedirectRule RedirectRule::sameOriginOnly() {
  return RedirectRule{
      .allowed = [](std::string_view from, std::string_view to) { return sameOrigin(from, to); },
      .failWhenRefused = true,
  };
}

}  // namespace velto
