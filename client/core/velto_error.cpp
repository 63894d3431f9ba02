/*
 * Builds VeltoError values and holds the rules that keep their fields consistent. For an HTTP
 * answer, fromAnswer starts from the code forStatus gives, lets the JSON body refine it, then
 * settles the message and the retry time; transport and answerLost cover requests that got no
 * answer. These factories all end in the same constructor, which checks the combination of facts.
 * At the other end, shown turns a caught exception into a VeltoError, keeping one that already is.
 * The code's default text and its transient flag come from one table, kCodeFacts, whose rows must
 * follow the order of the Code enum.
 */
#include "client/core/velto_error.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <utility>

#include "client/core/json_value.h"
#include "client/core/task.h"
#include "client/core/text.h"
#include "client/core/web_link.h"
#include "client/core/went_wrong.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

using Code = VeltoError::Code;

// One row of the table: the text used when a failure has no acceptable message of its own, read by
// defaultMessage, and the flag read by isTransient.
struct CodeFacts {
  std::string_view message;
  bool transient;
};

// Indexed by Code, in declared order.
constexpr std::array<CodeFacts, 12> kCodeFacts{{
    {"Velto couldn't use that request.", false},
    {"Your session ended. Sign in again.", false},
    {"Finish this on Velto's page yourself.", false},
    {"This account can't do that.", false},
    {"Velto doesn't have that.", false},
    {"That changed meanwhile. Look again.", false},
    {"Too many requests. Wait a moment and try again.", true},
    {"A service Velto relies on didn't answer. Try again.", true},
    {"Velto is temporarily unavailable. Try again.", true},
    {"This Velto server doesn't know that action. It may need an update.", false},
    {"Velto couldn't be reached.", true},
    {"Velto's answer couldn't be read.", false},
}};
// Only the number of rows is checked here. Two rows in the wrong order still compile and swap
// their codes' texts and flags, so a new code needs its row at the same position as in the enum.
static_assert(kCodeFacts.size() == RawValues<Code>::values.size());

// Takes the place of the code's default text when the reason is "maintenance" and the body holds
// no acceptable message.
constexpr std::string_view kMaintenanceMessage = "Velto is down for planned maintenance";

// The longest wait a server can ask for; larger numbers of seconds are cut to it before they
// are added to a time point, so no arithmetic can overflow.
constexpr double kLongestRetryAfterSeconds = 100.0 * 366 * 24 * 60 * 60;

// A server's reason word: "^[a-z][a-z_]{1,63}$".
bool isReasonWord(std::string_view text) {
  // One first letter plus 1 to 63 more characters. Returning here also keeps front() away from
  // empty text. "maintenance" passes, while "e404" fails on its digits.
  if (text.size() < 2 || text.size() > 64) return false;
  if (text.front() < 'a' || text.front() > 'z') return false;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

// A server message as it may be shown: text, trimmed, 1 to 300 characters, on one line.
std::optional<std::string> acceptedMessage(JSONValueRef value) {
  const auto raw = value.string();
  if (!raw) return std::nullopt;
  // The checks below use the trimmed view, so outer white space does not count toward the limit. A
  // message that breaks a rule is dropped whole, not shortened, and fromAnswer then uses a
  // ready-made text.
  const std::string_view trimmed = text::trimmed(*raw);
  if (trimmed.empty() || trimmed.find('\n') != std::string_view::npos) return std::nullopt;
  if (text::characterCount(trimmed) > 300) return std::nullopt;
  return std::string(trimmed);
}

// A link from an error body that the app may open: the link rule's https-or-app variant.
// Anything else (http, javascript:, file:, data:, ...) is dropped.
std::optional<std::string> acceptedLink(JSONValueRef value) {
  return webLink(value.string(), links::httpsOrApp);
}

// The power of ten of the first significant digit of a plain decimal number ("123.4e5" is
// 7, "0.05" is -2); exponents beyond a billion saturate. For a number that is zero, negative.
long long decimalMagnitude(std::string_view text) {
  // The text must be non-empty and must have passed the syntax pass of retryAfterSeconds: front()
  // is read unchecked, and the exponent loop below takes each character after the sign as a digit.
  std::size_t i = (text.front() == '+' || text.front() == '-') ? 1 : 0;
  long long magnitude = 0;
  bool significant = false;
  long long integerDigits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (text[i] != '0') significant = true;
    // Leading zeros are not counted: "00123" has three integer digits and so magnitude 2.
    if (significant) ++integerDigits;
  }
  if (significant) {
    magnitude = integerDigits - 1;
  } else {
    long long zeros = 0;
    if (i < text.size() && text[i] == '.') ++i;
    for (; i < text.size() && text[i] == '0'; ++i) ++zeros;
    // Zero leaves before its exponent is read, so "0e999" gives -1 and is not mistaken for a huge
    // number.
    if (i == text.size() || text[i] < '0' || text[i] > '9') return -1;  // zero
    magnitude = -(zeros + 1);
  }
  const auto e = text.find_first_of("eE");
  if (e != std::string_view::npos) {
    std::size_t j = e + 1;
    const bool negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    long long exponent = 0;
    // Cutting at each step keeps the multiplication within long long, however many digits the
    // exponent has.
    for (; j < text.size(); ++j) exponent = std::min(exponent * 10 + (text[j] - '0'), 1000000000LL);
    // The exponent shifts the first digit's place: "0.05e3" is -2 + 3 = 1, which fits 50.
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

// "now + seconds" for a plain decimal number of seconds (optional sign, digits, optional
// fraction and exponent; nothing else, not even white space), finite and not negative.
std::optional<Date> retryAfterSeconds(std::string_view text, Date now) {
  if (text.empty()) return std::nullopt;
  // The syntax is checked by hand first because from_chars would also take "inf" and "nan", and
  // would stop without an error before trailing text such as " s" in "30 s".
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "+" do not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  double seconds = 0;
  // from_chars reads a leading minus but not a leading plus, so the plus is stepped over.
  const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), seconds);
  if (end != text.data() + text.size()) return std::nullopt;
  // A number too large for a double is infinite, so not accepted; one too small is zero.
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports the same error for too large and too small, and the sign of the magnitude
    // tells them apart: "1e400" gives 400 and is refused, "1e-400" gives -400 and becomes a wait
    // of zero.
    if (decimalMagnitude(text) > 0) return std::nullopt;
    seconds = 0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  // "-5" is refused, but "-0" is not below zero and gives `now`.
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  // "1e300" fits a double and is cut here to 3,162,240,000 seconds.
  seconds = std::min(seconds, kLongestRetryAfterSeconds);

  const auto wait = std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
  // The wait is taken off the maximum instead of being added to `now`: it is not negative, so this
  // subtraction cannot overflow, while the sum could.
  if (now.time_since_epoch() > Date::max().time_since_epoch() - wait) return Date::max();
  return now + wait;
}

// An HTTP date in the IMF-fixdate form, "Sun, 06 Nov 1994 08:49:37 GMT" ("UTC" is read as
// GMT too). Instants outside what Date holds are clamped to its ends.
std::optional<Date> retryAfterHTTPDate(std::string_view text) {
  // The exact length lets the fixed positions below be read without further bounds checks: day at
  // 5, month at 8, year at 12, time at 17, zone at 26.
  if (text.size() != 29) return std::nullopt;
  static constexpr std::array<std::string_view, 7> kDays{"Mon", "Tue", "Wed", "Thu",
                                                        "Fri", "Sat", "Sun"};
  static constexpr std::array<std::string_view, 12> kMonths{
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Takes digits only, so a one-digit day must be written "06", not " 6".
  const auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  // The weekday is checked for its spelling only and plays no part in the result.
  if (std::find(kDays.begin(), kDays.end(), text.substr(0, 3)) == kDays.end()) return std::nullopt;
  if (text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text[25] != ' ') {
    return std::nullopt;
  }
  const auto zone = text.substr(26);
  if (zone != "GMT" && zone != "UTC") return std::nullopt;
  const auto month = std::find(kMonths.begin(), kMonths.end(), text.substr(8, 3));
  if (month == kMonths.end()) return std::nullopt;
  const auto day = number(5, 2), year = number(12, 4), hour = number(17, 2),
             minute = number(20, 2), second = number(23, 2);
  if (!day || !year || !hour || !minute || !second) return std::nullopt;
  // A second of 60 is refused, so a leap second gives no time.
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const std::chrono::year_month_day date{
      std::chrono::year(*year),
      std::chrono::month(static_cast<unsigned>(month - kMonths.begin() + 1)),
      std::chrono::day(static_cast<unsigned>(*day))};
  // Refuses days the month does not have, such as 31 February, or 29 February outside a leap year.
  if (!date.ok()) return std::nullopt;

  const auto seconds = std::chrono::sys_days(date).time_since_epoch() +
                       std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
                       std::chrono::seconds(*second);
  // The range is compared in whole seconds before the cast, because a Date with a finer unit may
  // not reach every four-digit year and the cast itself would overflow.
  const auto limit = std::chrono::duration_cast<std::chrono::seconds>(Date::max().time_since_epoch());
  if (seconds >= limit) return Date::max();
  if (seconds <= -limit) return Date::min();
  return Date(std::chrono::duration_cast<Date::duration>(seconds));
}

std::optional<Date> readRetryAfter(std::string_view text, Date now) {
  // The two forms cannot be confused: a date starts with a letter, which the seconds syntax
  // refuses. A date already past is returned as it is.
  if (auto seconds = retryAfterSeconds(text, now)) return seconds;
  return retryAfterHTTPDate(text);
}


}  // namespace

VeltoError::VeltoError(Code code, std::string message, Details details)
    : code(code),
      message(std::move(message)),
      reason(std::move(details.reason)),
      openURL(std::move(details.openURL)),
      status(details.status),
      transportCode(details.transportCode),
      retryAfter(details.retryAfter),
      livePhase(details.livePhase),
      credentialFailure(details.credentialFailure),
      historyOpenFailure(details.historyOpenFailure) {
  // `this->` matters: the parameter of the same name has been moved from by now.
  VELTO_PRE(!text::trimmed(this->message).empty(), "a failure says what happened");
  VELTO_PRE(!status || (*status >= 400 && *status <= 599), "a failure's status is 4xx or 5xx");
  VELTO_PRE(!(status && transportCode), "a request either got an answer or did not");
  // Both makers of a phase fit this rule: transport sets a transportCode, and answerLost uses
  // unavailable with no status.
  VELTO_PRE(!livePhase || transportCode || (code == Code::unavailable && !status),
            "only a live transport or stopped stream failure has a stream phase");
  const bool local = code == Code::unavailable && !status && !transportCode;
  VELTO_PRE(!credentialFailure || local,
            "only a local credential broker failure carries a credential failure branch");
  VELTO_PRE(!historyOpenFailure || local,
            "only a local history-open refusal carries a history branch");
}

VeltoError::VeltoError(Code code, std::string message)
    : VeltoError(code, std::move(message), Details{}) {}

// Compares all ten fields, so a field added to the class must be added here too.
bool operator==(const VeltoError& a, const VeltoError& b) {
  return a.code == b.code && a.message == b.message && a.reason == b.reason &&
         a.openURL == b.openURL && a.status == b.status && a.transportCode == b.transportCode &&
         a.retryAfter == b.retryAfter && a.livePhase == b.livePhase &&
         a.credentialFailure == b.credentialFailure &&
         a.historyOpenFailure == b.historyOpenFailure;
}

// Gives, for example, "not_found: Velto doesn't have that. (status 404)". The reason, link, retry
// time and branches are left out.
std::ostream& operator<<(std::ostream& out, const VeltoError& error) {
  out << rawValue(error.code) << ": " << error.message;
  if (error.status) out << " (status " << *error.status << ")";
  if (error.transportCode) out << " (transport " << *error.transportCode << ")";
  return out;
}

bool VeltoError::isTransient(Code code) noexcept {
  // A negative value becomes a huge index in the cast, so the one comparison below guards both
  // ends of the table.
  const auto index = static_cast<std::size_t>(code);
  return index < kCodeFacts.size() && kCodeFacts[index].transient;
}

std::string_view VeltoError::defaultMessage(Code code) noexcept {
  const auto index = static_cast<std::size_t>(code);
  return index < kCodeFacts.size() ? kCodeFacts[index].message : kCodeFacts[0].message;
}

VeltoError VeltoError::invalidInput(std::string message) {
  return VeltoError(Code::invalidInput, std::move(message));
}

VeltoError VeltoError::unreadable(std::string_view answerTo) {
  VELTO_PRE(!answerTo.empty(), "names what could not be read");
  std::string message = "Velto's answer to ";
  message += answerTo;
  message += " couldn't be read. This app may need an update.";
  return VeltoError(Code::unreadable, std::move(message));
}

VeltoError::Code VeltoError::forStatus(int status) noexcept {
  switch (status) {
    case 400:
    case 413:
    case 422:
      return Code::invalidInput;
    case 401:
      return Code::unauthorized;
    case 403:
      return Code::notAllowed;
    case 404:
    case 410:
      return Code::notFound;
    case 409:
    case 412:
      return Code::conflict;
    case 429:
      return Code::rateLimited;
    case 503:
      return Code::unavailable;
    default:
      // 418 gives invalidInput; 500 and 502 give upstream.
      return status < 500 ? Code::invalidInput : Code::upstream;
  }
}

VeltoError VeltoError::fromAnswer(int status, std::string_view body,
                                  std::optional<std::string_view> retryAfterHeader, Date now) {
  VELTO_PRE(status >= 400 && status <= 599, "only a 4xx or 5xx answer is a failure");
  Code code = forStatus(status);
  std::optional<std::string> reason;
  std::optional<std::string> message;
  std::optional<std::string> openURL;
  std::optional<std::string_view> bodyRetryAfter;

  const std::optional<JSONValue> json = JSONValue::tryParse(body);
  // A body that is not a JSON object, such as an HTML error page, leaves the status's code and the
  // default message in place.
  if (json && json->object()) {
    const JSONValueRef error = (*json)["error"];
    if (error.object()) {
      const auto errorCode = error["code"].string();
      if (errorCode) {
        // In this form a known code sets only `code`. Any other word becomes the reason: a 503
        // with "maintenance" stays unavailable and gets that reason.
        if (const auto known = fromRawValue<Code>(*errorCode)) {
          code = *known;
        } else if (isReasonWord(*errorCode)) {
          reason = std::string(*errorCode);
        }
      }
      message = acceptedMessage(error["message"]);
      openURL = acceptedLink(error["openUrl"]);
      bodyRetryAfter = error["retryAfter"].string();
    } else if (const auto word = error.string()) {
      if (isReasonWord(*word)) {
        reason = std::string(*word);
        // In the short form a known word fills both fields: "rate_limited" is kept as the reason
        // and also sets the code. The message then comes from beside "error", not from inside it.
        if (const auto known = fromRawValue<Code>(*word)) code = *known;
        message = acceptedMessage((*json)["message"]);
      } else {
        // Text that is not a reason word is taken as the message itself, as in {"error": "Closed
        // for today."}.
        message = acceptedMessage(error);
      }
    }
  }

  // Must come after the body, which could have named another code, and before the default message,
  // which is looked up by the final code. endsSession() depends on it.
  if (status == 401) code = Code::unauthorized;
  if (!message) {
    message = std::string(reason == "maintenance" ? kMaintenanceMessage : defaultMessage(code));
  }
  std::optional<Date> retryAfter;
  // A header that is present wins even when it cannot be read: with "soon" in the header, a "30"
  // in the body is not used.
  if (retryAfterHeader) {
    retryAfter = readRetryAfter(*retryAfterHeader, now);
  } else if (bodyRetryAfter) {
    retryAfter = readRetryAfter(*bodyRetryAfter, now);
  }

  // The status is set after construction so that a status outside 4xx/5xx, already
  // reported above, is not reported a second time.
  VeltoError result(code, std::move(*message),
                    {.reason = std::move(reason), .openURL = std::move(openURL),
                     .retryAfter = retryAfter});
  result.status = status;
  VELTO_POST(result.status == status, "the failure keeps the answer's status");
  return result;
}

VeltoError VeltoError::transport(int transportCode, std::string_view server,
                                 std::optional<LivePhase> livePhase, int osErrno) {
  VELTO_PRE(transportCode != CURLE_ABORTED_BY_CALLBACK, "a cancelled request is not a failure to show");
  Code code = Code::offline;
  std::string message;
  // osErrno is looked at only for a failed connect, so a timeout or a trust failure keeps its own
  // message whatever osErrno holds.
  if (transportCode == CURLE_OPERATION_TIMEDOUT) {
    message = std::string(server) + " didn't answer in time.";
  } else if (isTrustFailure(transportCode)) {
    code = Code::notAllowed;
    message = std::string(server) + " didn't present a certificate this device trusts.";
  } else if (transportCode == CURLE_COULDNT_CONNECT &&
             (osErrno == ENETUNREACH || osErrno == ENETDOWN)) {
    message = "This device is offline.";
  } else {
    message = "Velto couldn't reach " + std::string(server) + ".";
  }
  return VeltoError(code, std::move(message),
                    {.transportCode = transportCode, .livePhase = livePhase});
}

VeltoError VeltoError::answerLost(std::string_view server, std::optional<LivePhase> livePhase) {
  // Checked first so that a cancelled task gets the cancellation and not a failure that would be
  // shown.
  if (isCancelled()) throw CancellationError();
  return VeltoError(Code::unavailable,
                    std::string(server) + "'s answer didn't arrive. Check before you try again.",
                    {.livePhase = livePhase});
}

// Built on the first call, which the language makes safe across threads, and shared by later
// callers. The reason set here is the word isUnexpected() tests for.
const VeltoError& VeltoError::unexpected() {
  static const VeltoError error(Code::unreadable, std::string(WentWrong::action),
                                {.reason = "unexpected"});
  return error;
}

const VeltoError& VeltoError::unexpectedRead() {
  static const VeltoError error(Code::unreadable, std::string(WentWrong::reading),
                                {.reason = "unexpected"});
  return error;
}

const VeltoError& VeltoError::unconfirmed() {
  static const VeltoError error(Code::unavailable,
                                "Velto didn't confirm that. Check before you try again.");
  return error;
}

// Rethrowing is how the type behind the pointer is found. The VeltoError handler must stand before
// the std::exception one, its base class, or such failures would be reported and replaced.
VeltoError VeltoError::shown(std::exception_ptr error) noexcept {
  if (!error) return unexpected();
  try {
    std::rethrow_exception(error);
  } catch (const VeltoError& failure) {
    return failure;
  } catch (const CancellationError&) {
    return unconfirmed();
  } catch (const UnexpectedFailure&) {
    return unexpected();
  } catch (const std::exception& other) {
    try {
      VELTO_FAILED(other);
    } catch (...) {
      // A test handler that throws must not turn showing a failure into a new one.
    }
    return unexpected();
  } catch (...) {
    try {
      // Reached for thrown values that are not a std::exception, such as an int, so only the
      // exception pointer can be reported.
      VELTO_FAILED(std::current_exception());
    } catch (...) {
    }
    return unexpected();
  }
}

// Gives the same results as the pointer overload without a rethrow: a pointer dynamic_cast yields
// null when the type differs, so the tests can run one after another.
VeltoError VeltoError::shown(const std::exception& error) noexcept {
  if (const auto* failure = dynamic_cast<const VeltoError*>(&error)) return *failure;
  if (dynamic_cast<const CancellationError*>(&error) != nullptr) return unconfirmed();
  if (dynamic_cast<const UnexpectedFailure*>(&error) != nullptr) return unexpected();
  try {
    VELTO_FAILED(error);
  } catch (...) {
  }
  return unexpected();
}

// The handshake failed, the certificate chain, name, status, pin or issuer did not check out,
// or the CA or client certificate could not be used.
bool VeltoError::isTrustFailure(int transportCode) {
  // Adding a code here changes more than the message: transport then gives notAllowed, which is
  // not transient, instead of offline, which is.
  switch (transportCode) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return true;
    default:
      return false;
  }
}

}  // namespace velto
