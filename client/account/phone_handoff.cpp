/*
 * Reads the hand-off answer and works out when its code ends and when to ask again. lifetime
 * subtracts two times given by the server, so a wrong local clock doesn't distort it; localExpiry
 * and refreshDelay then lay that span on the local clock from `requestedAt`. decode leaves
 * answeredAt empty, and until it is set the lifetime is the assumed 290 seconds.
 */
#include "client/account/phone_handoff.h"

#include <algorithm>
#include <string>

#include "client/core/answer_reading.h"
#include "client/core/date_time_text.h"
#include "client/core/json_value.h"
#include "client/core/work_progress_clock.h"
#include "contract/check.h"

namespace velto {
namespace {

using Seconds = std::chrono::duration<double>;

}  // namespace

std::optional<PhoneHandoff> PhoneHandoff::decode(std::string_view json) {
  auto parsed = JSONValue::tryParse(json);
  if (!parsed || parsed->object() == nullptr) return std::nullopt;
  // Keys are converted before the lookups, so "deep_link" and "deepLink" both land on one name.
  const JSONValue value = parsed->camelCasingKeys();
  auto code = reading::string(value["code"]);
  auto url = reading::string(value["url"]);
  auto deepLink = reading::string(value["deepLink"]);
  auto expiresAt = reading::string(value["expiresAt"]);
  // expiresAt need only be a string here; a text that is no date is dealt with in lifetime.
  if (!code || !url || !deepLink || !expiresAt) return std::nullopt;
  return PhoneHandoff{std::move(*code), std::move(*url), std::move(*deepLink),
                      std::move(*expiresAt), std::nullopt};
}

std::optional<Date> PhoneHandoff::httpDate(std::string_view text) {
  // The fixed form has no white space around it; the zone is GMT (UTC names the same).
  if (text.empty() || text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
      text.back() == '\t') {
    return std::nullopt;
  }
  std::string fixed(text);
  // Only the last three letters change, giving the parser the one zone name of the fixed form.
  if (fixed.size() > 4 && fixed.ends_with(" UTC")) fixed.replace(fixed.size() - 3, 3, "GMT");
  return WorkProgressClock::parseHTTPDate(fixed);
}

double PhoneHandoff::lifetime() const {
  if (!answeredAt) return mintedLifetime;
  auto expiry = date_time_text::readDateTime(
      expiresAt, date_time_text::DateTimeForm{.minFractionDigits = 1, .maxFractionDigits = 9});
  // The first try demands a fraction, so a time in whole seconds needs this second form.
  if (!expiry) expiry = date_time_text::readDateTime(expiresAt, date_time_text::DateTimeForm{});
  if (!expiry) return mintedLifetime;
  const double seconds = std::chrono::duration_cast<Seconds>(*expiry - *answeredAt).count();
  // Five minutes give 300; a difference of zero, below zero or above an hour gives 290.
  return seconds > 0 && seconds <= 3600 ? seconds : mintedLifetime;
}

Date PhoneHandoff::localExpiry(Date requestedAt) const {
  const Date expiry =
      requestedAt + std::chrono::duration_cast<Date::duration>(Seconds(lifetime()));
  VELTO_POST(expiry > requestedAt, "a code expires after it was asked for");
  return expiry;
}

std::chrono::duration<double> PhoneHandoff::refreshDelay(Date requestedAt, Date now) const {
  const double life = lifetime();
  // A lifetime of 290 gives 260, less 100 already elapsed is 160. One of 60 gives 39.6, where
  // taking off 30 would leave little use of the code.
  double delay = life > 90 ? life - 30 : life * 0.66;
  const double elapsed = std::chrono::duration_cast<Seconds>(now - requestedAt).count();
  if (elapsed >= 0) delay -= elapsed;
  delay = std::clamp(delay, 10.0, 270.0);
  VELTO_POST(delay >= 10 && delay <= 270,
             "a refresh neither in a tight loop nor after the code ran out");
  return Seconds(delay);
}

}  // namespace velto
