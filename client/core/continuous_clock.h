// The two monotonic clocks of the client beside the system clock: one that keeps counting
// while the system sleeps (ContinuousClock) and the system's uptime (UptimeClock), for
// records that keep a time point of either. Code that reads or waits for time goes through
// Clock (client/core/clock.h), which holds both; their now() is defined in clock.cpp.
#ifndef VELTO_CLIENT_CORE_CONTINUOUS_CLOCK_H_
#define VELTO_CLIENT_CORE_CONTINUOUS_CLOCK_H_

#include <cstdint>

#include "client/core/date.h"

namespace velto {

// A monotonic clock that keeps counting while the system sleeps and is not changed by
// setting the device's time (CLOCK_BOOTTIME). Its epoch is the system's boot.
struct ContinuousClock {
  using rep = std::int64_t;
  using period = std::nano;
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ContinuousClock>;
  static constexpr bool is_steady = true;

  // The current instant.
  [[nodiscard]] static time_point now() noexcept;
};

// The system's uptime: a monotonic clock that stops while the system sleeps and is not
// changed by setting the device's time (CLOCK_MONOTONIC). Its epoch is the system's boot.
struct UptimeClock {
  using rep = std::int64_t;
  using period = std::nano;
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<UptimeClock>;
  static constexpr bool is_steady = true;

  // The current instant.
  [[nodiscard]] static time_point now() noexcept;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_CONTINUOUS_CLOCK_H_
