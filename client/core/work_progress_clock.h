// The server's clock as the client estimates it: the Date header of a successful answer
// anchors a server time to an instant of the continuous clock, and the estimate moves on
// with that clock between answers. It never moves backwards.
//
// Not the device's time and not a general date parser: it reads only HTTP dates.
#ifndef VELTO_CLIENT_CORE_WORK_PROGRESS_CLOCK_H_
#define VELTO_CLIENT_CORE_WORK_PROGRESS_CLOCK_H_

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "client/core/clock.h"
#include "client/core/date.h"

namespace velto {

// One clock per HTTP client, shared (through a shared_ptr) by every copy of the HTTP
// client and API values that hold it; not copyable.
//
// Thread-safe: observations arrive from any thread while others read `now()` and
// `recent()`; one lock guards the anchor and is held for each whole operation.
class WorkProgressClock {
 public:
  // A clock without an anchor that measures elapsed time on `clock`'s continuous clock.
  explicit WorkProgressClock(std::shared_ptr<const Clock> clock = Clock::system());
  WorkProgressClock(const WorkProgressClock&) = delete;
  WorkProgressClock& operator=(const WorkProgressClock&) = delete;

  // Takes the value of a Date header of an answer with a 2xx status. Ignores, silently: an
  // absent value; one over 80 characters; one that is not an HTTP date; one before 1970 or
  // after the last time `Date` can hold; and one more than a second behind the current
  // estimate. Otherwise re-anchors at the later of the header and the estimate.
  void observe(std::optional<std::string_view> dateHeader);

  // The estimated server time: the anchored date plus the continuous time elapsed since
  // the anchor was taken; none before the first accepted header.
  [[nodiscard]] std::optional<Date> now() const;

  // True when an anchor exists and was taken at most 90 seconds ago (90 exactly counts).
  [[nodiscard]] bool recent() const;

  // The date of an HTTP date in the IMF-fixdate form ("Sun, 06 Nov 1994 08:49:37 GMT"),
  // with optional spaces or tabs around it; none for any other text or an impossible date.
  // Any of the seven day names is accepted.
  [[nodiscard]] static std::optional<Date> parseHTTPDate(std::string_view text);

 private:
  struct Anchor {
    Date date;
    ContinuousClock::time_point instant;
  };

  // The body of `observe`; the caller holds `lock_`.
  void observeLocked(std::string_view text);
  // The anchor's date moved on by the elapsed time since its instant; the caller holds `lock_`.
  [[nodiscard]] Date estimateLocked(const Anchor& anchor, ContinuousClock::time_point now) const;
  // Checks the anchor invariant; the caller holds `lock_`.
  void checkInvariantLocked() const;

  mutable std::mutex lock_;
  std::shared_ptr<const Clock> clock_;
  std::optional<Anchor> anchor_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_WORK_PROGRESS_CLOCK_H_
