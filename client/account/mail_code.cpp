/*
 * Reads typed mail codes and addresses, and puts failures of asking or redeeming into words a
 * person can act on. canonical and addressable judge input before a request. askFailure and
 * redeemFailure pick a message and pass it through reworded, which keeps the facts callers may
 * branch on; retryPhrase supplies the time in both. Nothing is stored, and `now` is always passed
 * in, so results depend on the arguments alone.
 */
#include "client/account/mail_code.h"

#include <cmath>
#include <string>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using Seconds = std::chrono::duration<double>;

bool isRateLimited(const VeltoError& failure) {
  return failure.code == VeltoError::Code::rateLimited || failure.status == 429;
}

bool sameFacts(const VeltoError& a, const VeltoError& b) {
  return a.code == b.code && a.status == b.status;
}

}  // namespace

std::optional<std::string> MailCode::canonical(std::string_view typed) {
  // Measured on the raw text, before upper-casing, so a long paste costs no further work.
  if (text::characterCount(typed) > static_cast<std::size_t>(longestTyped)) return std::nullopt;
  const std::string upper = text::uppercased(typed);
  std::string kept;
  std::string_view rest = upper;
  while (!rest.empty()) {
    const auto character = text::prefixCharacters(rest, 1);
    // When no character can be split off, one byte is taken, or the loop would never end.
    const std::size_t size = character.empty() ? 1 : character.size();
    // Longer characters are skipped whole, so a letter with a combining accent is dropped rather
    // than kept as its bare letter.
    if (size == 1) {
      char c = rest.front();
      // Upper-casing came first, so small letters are covered too: "abol-12i4" keeps AB011214 and
      // gives "AB01-1214".
      if (c == 'O') c = '0';
      else if (c == 'I' || c == 'L') c = '1';
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept.push_back(c);
    }
    rest.remove_prefix(size);
  }
  if (kept.size() != static_cast<std::size_t>(length)) return std::nullopt;
  std::string code = kept.substr(0, 4) + "-" + kept.substr(4);
  VELTO_POST(code.size() == 9, "eight characters and the dash between their halves");
  return code;
}

bool MailCode::addressable(std::string_view address) {
  const auto trimmed = text::trimmed(address);
  if (text::characterCount(trimmed) > 254) return false;
  const auto at = trimmed.find('@');
  // The last test catches an "@" at the end: in "ana@" it sits at 3, and 3 + 1 reaches the size 4.
  if (at == std::string_view::npos || at == 0 || at + 1 >= trimmed.size()) return false;
  return trimmed.find('@', at + 1) == std::string_view::npos &&
         !reading::holdsWhiteSpace(trimmed);
}

bool MailCode::unsupported(const VeltoError& failure) {
  if (!failure.status) return false;
  const int status = *failure.status;
  // A bare 503 can be a passing outage, so it needs the reason before people are sent to their
  // password.
  return status == 404 || status == 501 ||
         (status == 503 && failure.reason == "mail_unavailable");
}

Date MailCode::waitEnd(std::optional<Date> until, Date now) {
  const Date latest = now + std::chrono::seconds(86400);
  const Date wanted = until.value_or(now + std::chrono::seconds(60));
  // Only the far end is limited: an `until` two days off becomes one day, while one already past
  // is returned as it is.
  const Date end = wanted < latest ? wanted : latest;
  VELTO_POST(end <= latest, "at most a day away");
  return end;
}

std::string MailCode::retryPhrase(std::optional<Date> retryAfter, Date now) {
  std::string phrase;
  if (!retryAfter) {
    phrase = "in a few minutes";
  } else {
    double seconds = std::chrono::duration_cast<Seconds>(*retryAfter - now).count();
    // NaN would slip through both comparisons and reach the integer cast, where its result is
    // undefined.
    if (!std::isfinite(seconds) || seconds > longestWait) seconds = longestWait;
    if (seconds <= 0) seconds = 0;
    // Rounding up avoids naming a time that is too early: 61 seconds give "in 2 minutes", 60 give
    // "in a minute", and so does a time already past.
    const auto minutes = static_cast<long long>(std::ceil(seconds / 60));
    phrase = minutes > 1 ? "in " + std::to_string(minutes) + " minutes" : "in a minute";
  }
  VELTO_POST(phrase.starts_with("in "), "a time from now");
  return phrase;
}

VeltoError MailCode::reworded(const VeltoError& failure, std::string message) {
  return VeltoError(failure.code, std::move(message),
                    {.reason = failure.reason,
                     .openURL = failure.openURL,
                     .status = failure.status,
                     .transportCode = failure.transportCode,
                     .retryAfter = failure.retryAfter});
}

VeltoError MailCode::askFailure(const VeltoError& failure, std::string_view host, Date now) {
  VELTO_PRE(!host.empty(), "the failure names the server");
  VeltoError shown = failure;
  // Tested before unsupported, so a failure that matches both asks for patience instead of ruling
  // codes out.
  if (isRateLimited(failure)) {
    shown = reworded(failure,
                     "Velto has mailed as many codes as it may from here for now. Try again " +
                         retryPhrase(failure.retryAfter, now) + ".");
  } else if (unsupported(failure)) {
    shown = reworded(failure,
                     std::string(host) + " can't mail sign-in codes. Use your password instead.");
  }
  VELTO_POST(sameFacts(shown, failure), "only the words change");
  return shown;
}

VeltoError MailCode::redeemFailure(const VeltoError& failure, Date now) {
  VeltoError shown = failure;
  // Tested before the rate limit: a 429 with the reason "invalid_credentials" is shown as a wrong
  // code.
  if (failure.status == 401 || failure.reason == "invalid_credentials") {
    shown = reworded(failure,
                     "That code isn't right, or it was used or has run out. Check the newest mail "
                     "from Velto, or send another code.");
  } else if (isRateLimited(failure)) {
    shown = reworded(failure, "Too many tries from here just now. Try again " +
                                  retryPhrase(failure.retryAfter, now) + ".");
  }
  VELTO_POST(sameFacts(shown, failure), "only the words change");
  return shown;
}

}  // namespace velto
