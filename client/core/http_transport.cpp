#include "client/core/http_transport.h"

#include "client/core/bounded_fetch.h"

namespace velto {

std::chrono::nanoseconds exchangeLimit(double seconds) noexcept {
  constexpr double kYear = 365.0 * 24 * 3600;
  const double bounded = !(seconds > 0.001) ? 0.001 : seconds > kYear ? kYear : seconds;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(bounded));
}

RedirectRule RedirectRule::none() { return RedirectRule{}; }

RedirectRule RedirectRule::sameOriginOnly() {
  return RedirectRule{
      .allowed = [](std::string_view from, std::string_view to) { return sameOrigin(from, to); },
      .failWhenRefused = true,
  };
}

}  // namespace velto
