// Time that tests can replace: the wall clock, a monotonic clock that keeps counting while
// the system sleeps, and a cancellable wait, behind one small interface.
//
// Not for formatting or reading dates. Code that reads or waits for time takes a
// `std::shared_ptr<const Clock>` (default `Clock::system()`); tests pass a `ManualClock`.
#ifndef VELTO_CLIENT_CORE_CLOCK_H_
#define VELTO_CLIENT_CORE_CLOCK_H_

#include <memory>
#include <mutex>
#include <vector>

#include "client/core/continuous_clock.h"
#include "client/core/date.h"

namespace velto {

// A source of time. Implementations are safe to use from any thread.
class Clock {
 public:
  virtual ~Clock() = default;

  // The wall-clock time.
  [[nodiscard]] virtual Date now() const = 0;

  // The current instant of the continuous (boot-time) clock.
  [[nodiscard]] virtual ContinuousClock::time_point continuousNow() const = 0;

  // The current instant of the uptime clock, which stands still while the system sleeps.
  [[nodiscard]] virtual UptimeClock::time_point uptimeNow() const = 0;

  // Waits for `duration`, waking early when the running task is cancelled; throws
  // `CancellationError` when it is cancelled before or during the wait.
  virtual void sleepFor(std::chrono::nanoseconds duration) const = 0;

  // The real clocks and `velto::sleepFor`. One shared instance.
  [[nodiscard]] static std::shared_ptr<const Clock> system();
};

// A clock for tests: time stands still until `advance` moves it, and `sleepFor` returns at
// once after moving both clocks forward by the duration and recording it.
//
// Thread-safe. Starts at the given wall time (default 2024-01-01T00:00:00Z) and at one hour
// after boot on both the continuous and the uptime clock.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(Date start = Date(std::chrono::seconds(1704067200)));

  [[nodiscard]] Date now() const override;
  [[nodiscard]] ContinuousClock::time_point continuousNow() const override;
  [[nodiscard]] UptimeClock::time_point uptimeNow() const override;
  // Checks for cancellation (throws `CancellationError`), then advances by `duration`
  // (when positive) and records it.
  void sleepFor(std::chrono::nanoseconds duration) const override;

  // Moves every clock forward by `duration` (backwards when negative).
  void advance(std::chrono::nanoseconds duration);
  // Moves the wall and continuous clocks forward by `duration` and leaves the uptime clock
  // alone, as when the system sleeps that long.
  void sleepSystem(std::chrono::nanoseconds duration);
  // Sets the wall clock alone, as when the device's time is changed.
  void setWallTime(Date date);
  // The durations passed to `sleepFor`, in order.
  [[nodiscard]] std::vector<std::chrono::nanoseconds> sleeps() const;

 private:
  mutable std::mutex mutex_;
  mutable Date wall_;
  mutable ContinuousClock::time_point continuous_;
  mutable UptimeClock::time_point uptime_;
  mutable std::vector<std::chrono::nanoseconds> sleeps_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_CLOCK_H_
