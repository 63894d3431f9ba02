/*
 * Estimates the server's time from Date headers. observe parses a header and, if it is acceptable,
 * stores its date together with the current continuous instant as the anchor; now and recent
 * derive their answers from that anchor and the time elapsed since, without changing it. Until a
 * first header is accepted, now gives none and recent gives false. Methods with the Locked suffix
 * expect lock_ to be held already.
 */
#include "client/core/work_progress_clock.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using std::chrono::seconds;

constexpr std::size_t kHeaderLimit = 80;
constexpr seconds kLatestAccepted{8'640'000'000'000};
constexpr seconds kTolerance{1};
constexpr seconds kRecent{90};

// The last whole second `Date` can hold; a later server date could not be anchored.
constexpr seconds kLatestRepresentable =
    std::chrono::duration_cast<seconds>(Date::duration::max()) - seconds(1);

constexpr std::array<std::string_view, 7> kDayNames{"Mon", "Tue", "Wed", "Thu",
                                                    "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Refuses signs and spaces as well as letters. Callers pass two or four characters, so the value
// cannot overflow an int.
std::optional<int> digits(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool isOWS(char c) { return c == ' ' || c == '\t'; }

// An instant that is not later than the anchor's counts as no time passed, so the estimate cannot
// drop below the anchored date.
std::chrono::nanoseconds elapsed(ContinuousClock::time_point from, ContinuousClock::time_point to) {
  return to > from ? to - from : std::chrono::nanoseconds::zero();
}

// Compares with the room left before adding, since the sum itself could overflow. The subtraction
// fits because anchored dates are not before 1970, which checkInvariantLocked checks.
Date addSaturating(Date date, std::chrono::nanoseconds duration) {
  const auto room = Date::max() - date;
  return duration >= room ? Date::max() : date + duration;
}

}  // namespace

WorkProgressClock::WorkProgressClock(std::shared_ptr<const Clock> clock)
    : clock_(std::move(clock)) {
  std::lock_guard lock(lock_);
  checkInvariantLocked();
}

std::optional<Date> WorkProgressClock::parseHTTPDate(std::string_view text) {
  while (!text.empty() && isOWS(text.front())) text.remove_prefix(1);
  while (!text.empty() && isOWS(text.back())) text.remove_suffix(1);
  // "Sun, 06 Nov 1994 08:49:37 GMT"
  if (text.size() != 29) return std::nullopt;
  // The length test above makes these fixed positions valid. The fields lie between the
  // separators: day at 5, month at 8, year at 12, hour at 17, minute at 20 and second at 23.
  if (text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
    return std::nullopt;
  }
  const auto dayName = text.substr(0, 3);
  if (std::find(kDayNames.begin(), kDayNames.end(), dayName) == kDayNames.end()) return std::nullopt;
  const auto monthAt = std::find(kMonthNames.begin(), kMonthNames.end(), text.substr(8, 3));
  if (monthAt == kMonthNames.end()) return std::nullopt;
  const auto day = digits(text.substr(5, 2));
  const auto year = digits(text.substr(12, 4));
  const auto hour = digits(text.substr(17, 2));
  const auto minute = digits(text.substr(20, 2));
  const auto second = digits(text.substr(23, 2));
  if (!day || !year || !hour || !minute || !second) return std::nullopt;
  // A leap second written as 23:59:60 is refused too.
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const std::chrono::year_month_day date{
      std::chrono::year(*year),
      std::chrono::month(static_cast<unsigned>(monthAt - kMonthNames.begin() + 1)),
      std::chrono::day(static_cast<unsigned>(*day))};
  // Catches what the digit tests let through, such as day 00 or 30 Feb.
  if (!date.ok()) return std::nullopt;
  const auto since1970 = std::chrono::sys_days(date).time_since_epoch() +
                         std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
                         seconds(*second);
  // The range is checked in whole seconds because a year such as 9999 would overflow in the finer
  // unit of Date; the conversion comes after it.
  const auto whole = std::chrono::duration_cast<seconds>(since1970);
  // Dates `Date` cannot hold (before 1677 or after 2262) are no dates to this clock.
  if (whole > kLatestRepresentable || whole < -kLatestRepresentable) return std::nullopt;
  return Date(std::chrono::duration_cast<Date::duration>(whole));
}

void WorkProgressClock::observe(std::optional<std::string_view> dateHeader) {
  if (!dateHeader) return;
  // Bounded before anything else reads it: at most 80 characters as a person sees them.
  if (text::prefixCharacters(*dateHeader, kHeaderLimit).size() != dateHeader->size()) return;
  std::lock_guard lock(lock_);
  observeLocked(*dateHeader);
}

// lock_ is not recursive, so this uses estimateLocked; calling now() here would lock it a second
// time.
void WorkProgressClock::observeLocked(std::string_view text) {
  const auto header = parseHTTPDate(text);
  if (!header) return;
  const auto sinceEpoch = header->time_since_epoch();
  if (sinceEpoch < Date::duration::zero() ||
      std::chrono::duration_cast<seconds>(sinceEpoch) > kLatestAccepted) {
    return;
  }
  const auto instant = clock_->continuousNow();
  Date date = *header;
  if (anchor_) {
    const Date estimate = estimateLocked(*anchor_, instant);
    // A header more than a second behind the estimate is ignored; one within a second
    // re-anchors at the estimate, so the estimate never moves backwards.
    if (*header + kTolerance < estimate) return;
    // Say the estimate is 110.4. A header of 109 is ignored, as 109 + 1 is less; 110 is accepted
    // but anchors at 110.4; 115 anchors at 115.
    date = std::max(estimate, *header);
  }
  // The instant is renewed even when the date stays at the estimate, so recent() counts from the
  // last accepted header. An ignored header does not renew it.
  anchor_ = Anchor{date, instant};
  checkInvariantLocked();
}

Date WorkProgressClock::estimateLocked(const Anchor& anchor,
                                       ContinuousClock::time_point now) const {
  return addSaturating(anchor.date, elapsed(anchor.instant, now));
}

void WorkProgressClock::checkInvariantLocked() const {
  VELTO_INVARIANT(!anchor_ || anchor_->date.time_since_epoch() >= Date::duration::zero(),
                  "one finite server anchor and a typed continuous instant");
}

std::optional<Date> WorkProgressClock::now() const {
  std::lock_guard lock(lock_);
  if (!anchor_) return std::nullopt;
  return estimateLocked(*anchor_, clock_->continuousNow());
}

bool WorkProgressClock::recent() const {
  std::lock_guard lock(lock_);
  if (!anchor_) return false;
  // Compared without rounding to seconds, so one nanosecond over the limit is no longer recent.
  return elapsed(anchor_->instant, clock_->continuousNow()) <= kRecent;
}

}  // namespace velto
