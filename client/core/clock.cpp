/*
 * Reads time from the operating system for real use and simulates it for tests, behind the one
 * Clock interface. The real side keeps no state and forwards each call. The simulated side holds
 * three time points and a list of waits under one mutex, so a move of several clocks is seen whole
 * by each single read. Two reads in a row may still straddle a move made by another thread.
 */
#include "client/core/clock.h"

#include <time.h>

#include "client/core/task.h"

namespace velto {

ContinuousClock::time_point ContinuousClock::now() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

UptimeClock::time_point UptimeClock::now() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

namespace {

class SystemClock final : public Clock {
 public:
  [[nodiscard]] Date now() const override { return std::chrono::system_clock::now(); }
  [[nodiscard]] ContinuousClock::time_point continuousNow() const override {
    return ContinuousClock::now();
  }
  [[nodiscard]] UptimeClock::time_point uptimeNow() const override { return UptimeClock::now(); }
  // The qualifier matters: a bare sleepFor would find this method and recurse.
  void sleepFor(std::chrono::nanoseconds duration) const override { velto::sleepFor(duration); }
};

}  // namespace

std::shared_ptr<const Clock> Clock::system() {
  static const auto clock = std::make_shared<const SystemClock>();
  return clock;
}

ManualClock::ManualClock(Date start)
    : wall_(start),
      continuous_(ContinuousClock::time_point(std::chrono::hours(1))),
      uptime_(UptimeClock::time_point(std::chrono::hours(1))) {}

Date ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

ContinuousClock::time_point ManualClock::continuousNow() const {
  std::lock_guard lock(mutex_);
  return continuous_;
}

UptimeClock::time_point ManualClock::uptimeNow() const {
  std::lock_guard lock(mutex_);
  return uptime_;
}

void ManualClock::sleepFor(std::chrono::nanoseconds duration) const {
  // Checked before locking and recording, so a cancelled wait leaves neither a record nor a time
  // change.
  checkCancellation();
  std::lock_guard lock(mutex_);
  // Zero and negative waits are recorded too, though they move no clock.
  sleeps_.push_back(duration);
  if (duration > std::chrono::nanoseconds::zero()) {
    wall_ += std::chrono::duration_cast<Date::duration>(duration);
    continuous_ += duration;
    uptime_ += duration;
  }
}

void ManualClock::advance(std::chrono::nanoseconds duration) {
  std::lock_guard lock(mutex_);
  wall_ += std::chrono::duration_cast<Date::duration>(duration);
  continuous_ += duration;
  uptime_ += duration;
}

void ManualClock::sleepSystem(std::chrono::nanoseconds duration) {
  std::lock_guard lock(mutex_);
  wall_ += std::chrono::duration_cast<Date::duration>(duration);
  // Uptime is left out, so from a fresh start ten minutes here give continuous 70 minutes, uptime
  // 60.
  continuous_ += duration;
}

void ManualClock::setWallTime(Date date) {
  std::lock_guard lock(mutex_);
  wall_ = date;
}

std::vector<std::chrono::nanoseconds> ManualClock::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace velto
