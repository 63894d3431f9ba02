// VeltoError: the one failure type of the client library, with its fixed codes and
// messages, and the places that make it from an HTTP answer outside 2xx, from a libcurl
// transport failure, for a lost answer and for an answer that could not be read.
//
// Not for cancellation (a cancelled task throws `CancellationError`, never shown) nor for
// broken rules already reported by a contract check (`UnexpectedFailure`).
#ifndef VELTO_CLIENT_CORE_VELTO_ERROR_H_
#define VELTO_CLIENT_CORE_VELTO_ERROR_H_

#include <array>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "contract/raw_value.h"

namespace velto {

// A failure a person can read: a code from a fixed set of twelve, a message, and the facts
// it came from (the server's reason word, a link, the HTTP status or the libcurl code, when
// to try again, and the branch of a local failure made outside this library).
//
// A value: copies are independent; compared field by field (`what()` is the message).
// Thread safety: a const value may be read from many threads.
class VeltoError : public std::exception {
 public:
  // What kind of failure. Raw values "invalid_input", "unauthorized", "needs_person",
  // "not_allowed", "not_found", "conflict", "rate_limited", "upstream", "unavailable",
  // "unknown_tool", "offline", "unreadable" (this order is also the order of allCases).
  enum class Code {
    invalidInput,
    unauthorized,
    needsPerson,
    notAllowed,
    notFound,
    conflict,
    rateLimited,
    upstream,
    unavailable,
    unknownTool,
    offline,
    unreadable,
  };

  // Where a live event stream stood when it failed. Raw values "live_before_headers",
  // "live_before_ready", "live_after_ready", "live_cancelled_before_headers",
  // "live_cancelled_before_ready", "live_cancelled_after_ready".
  enum class LivePhase {
    beforeHeaders,
    beforeReady,
    afterReady,
    cancelledBeforeHeaders,
    cancelledBeforeReady,
    cancelledAfterReady,
  };

  // The branch of a local credential broker failure. Raw values
  // "directory_initial_xpc_error", "directory_initial_auth_refusal",
  // "directory_renewal_auth_refusal", "directory_initial_service_refusal",
  // "directory_renewal_xpc_error", "directory_renewal_service_refusal".
  enum class CredentialFailure {
    initialXPCError,
    initialAuthRefusal,
    renewalAuthRefusal,
    initialRefusal,
    renewalXPCError,
    renewalRefusal,
  };

  // The branch of a local refusal to open a conversation's history. Raw values
  // "history_target_unsupported", "history_storage_not_ready", "history_page_unavailable",
  // "history_head_save_refused", "history_page_save_refused", "history_range_save_refused".
  enum class HistoryOpenFailure {
    unsupportedTarget,
    storageNotReady,
    pageUnavailable,
    headSaveRefused,
    pageSaveRefused,
    rangeSaveRefused,
  };

  // The optional facts of a failure, each none by default; for designated initializers:
  //   VeltoError(VeltoError::Code::notFound, "Velto doesn't have that.", {.status = 404})
  struct Details {
    // The server's reason word (a lowercase identifier), or "unexpected".
    std::optional<std::string> reason{};
    // A page where the person can finish the action (https, or a "velto:" or
    // "velto-debug:" link, when read from a server answer).
    std::optional<std::string> openURL{};
    // The HTTP status of the answer, 400 to 599.
    std::optional<int> status{};
    // The libcurl code (`CURLcode`) when no answer came.
    std::optional<int> transportCode{};
    // When trying again makes sense.
    std::optional<Date> retryAfter{};
    // Where a live event stream stood (only with a transportCode, or code unavailable
    // without a status).
    std::optional<LivePhase> livePhase{};
    // The branch of a local credential broker failure (code unavailable, no status or
    // transportCode).
    std::optional<CredentialFailure> credentialFailure{};
    // The branch of a local history-open refusal (code unavailable, no status or
    // transportCode).
    std::optional<HistoryOpenFailure> historyOpenFailure{};
  };

  // Stores every argument unchanged. Never throws a failure of its own and never refuses:
  // a broken rule is reported as a precondition and the value is built all the same. Rules:
  // "a failure says what happened" (message not blank after trimming), "a failure's status
  // is 4xx or 5xx", "a request either got an answer or did not" (not both status and
  // transportCode), "only a live transport or stopped stream failure has a stream phase",
  // "only a local credential broker failure carries a credential failure branch", "only a
  // local history-open refusal carries a history branch" (the last two: code unavailable
  // with neither status nor transportCode).
  VeltoError(Code code, std::string message, Details details);
  // As above, with every optional fact none.
  VeltoError(Code code, std::string message);

  // What kind of failure.
  Code code;
  // What the person reads; never blank.
  std::string message;
  // The optional facts, as in Details.
  std::optional<std::string> reason;
  std::optional<std::string> openURL;
  std::optional<int> status;
  std::optional<int> transportCode;
  std::optional<Date> retryAfter;
  std::optional<LivePhase> livePhase;
  std::optional<CredentialFailure> credentialFailure;
  std::optional<HistoryOpenFailure> historyOpenFailure;

  // The message.
  [[nodiscard]] const char* what() const noexcept override { return message.c_str(); }
  // The message: the text a person reads.
  [[nodiscard]] const std::string& errorDescription() const& noexcept { return message; }
  const std::string& errorDescription() const&& = delete;  // would dangle

  // Whether trying again may help: rateLimited, upstream, unavailable or offline.
  [[nodiscard]] bool isTransient() const noexcept { return isTransient(code); }
  // Whether the reason is "unexpected" (a failure already reported elsewhere).
  [[nodiscard]] bool isUnexpected() const noexcept { return reason == "unexpected"; }
  // Whether the person must sign in again (code unauthorized).
  [[nodiscard]] bool endsSession() const noexcept { return code == Code::unauthorized; }

  // Whether a code is transient (see `isTransient()`).
  [[nodiscard]] static bool isTransient(Code code) noexcept;
  // The default message of a code ("Velto doesn't have that." for notFound, ...).
  [[nodiscard]] static std::string_view defaultMessage(Code code) noexcept;

  // The invalidInput failure with `message` and no other facts. Areas throw it for bad
  // arguments before any request leaves.
  [[nodiscard]] static VeltoError invalidInput(std::string message);

  // The failure for a 2xx answer that could not be decoded: code unreadable, message
  // "Velto's answer to <name> couldn't be read. This app may need an update.". An empty
  // name breaks "names what could not be read" and still gives the message.
  [[nodiscard]] static VeltoError unreadable(std::string_view answerTo);

  // The code an HTTP status maps to: 400, 413, 422 invalidInput; 401 unauthorized; 403
  // notAllowed; 404, 410 notFound; 409, 412 conflict; 429 rateLimited; 503 unavailable;
  // any other below 500 invalidInput; any other from 500 up upstream.
  [[nodiscard]] static Code forStatus(int status) noexcept;

  // The failure of an HTTP answer outside 2xx: code from the status unless the JSON body's
  // "error" names one (a 401 stays unauthorized whatever the body says); reason, message
  // and openURL from the body where acceptable, else the code's default message; the retry
  // time from `retryAfterHeader`, else from the error object's text "retryAfter", as
  // seconds from `now` or an HTTP date. Precondition "only a 4xx or 5xx answer is a
  // failure" (reported; the status still maps). Never throws; any body is accepted. Calls
  // reach it through CallFailure::ofAnswer (client/core/call_failure.h).
  [[nodiscard]] static VeltoError fromAnswer(int status, std::string_view body,
                                             std::optional<std::string_view> retryAfterHeader,
                                             Date now = Date::clock::now());

  // As above, reading "retry-after" from the answer's header fields (names lower-cased).
  // `Headers` is any map from text to text with find() (std::map, std::unordered_map).
  template <typename Headers>
    requires requires(const Headers& h) { h.find("retry-after") == h.end(); }
  [[nodiscard]] static VeltoError fromAnswer(int status, std::string_view body,
                                             const Headers& headers,
                                             Date now = Date::clock::now()) {
    const auto found = headers.find("retry-after");
    std::optional<std::string_view> retryAfter;
    if (found != headers.end()) retryAfter = std::string_view(found->second);
    return fromAnswer(status, body, retryAfter, now);
  }

  // The failure for a libcurl transport error `transportCode` (a `CURLcode`) on a request to
  // `server` (its host as a person reads it, or "the server"). Codes and messages:
  //   timeout (28)                       offline    "<server> didn't answer in time."
  //   TLS trust failure (35, 58-60, 64,
  //     77, 82, 83, 90, 91, 98)          notAllowed "<server> didn't present a certificate
  //                                                  this device trusts."
  //   connect failure with `osErrno`
  //     ENETUNREACH or ENETDOWN          offline    "This device is offline."
  //   anything else                      offline    "Velto couldn't reach <server>."
  // transportCode and livePhase are kept; status and the other facts are none. Precondition
  // "a cancelled request is not a failure to show": the code is not 42 (aborted by the
  // progress callback); callers use answerLost or CancellationError for that instead.
  // `osErrno` is CURLINFO_OS_ERRNO of the transfer, or 0.
  [[nodiscard]] static VeltoError transport(int transportCode, std::string_view server,
                                            std::optional<LivePhase> livePhase = std::nullopt,
                                            int osErrno = 0);

  // Whether a libcurl code is a failure to trust the server's TLS identity (or to present
  // ours): the codes that `transport` turns into notAllowed.
  [[nodiscard]] static bool isTrustFailure(int transportCode);

  // The failure for a load that ended without an answer although the caller did not cancel
  // it (the request may have reached the server): code unavailable, message
  // "<server>'s answer didn't arrive. Check before you try again.", the given livePhase.
  // Throws `CancellationError` instead when the running task has been cancelled.
  [[nodiscard]] static VeltoError answerLost(std::string_view server,
                                             std::optional<LivePhase> livePhase = std::nullopt);

  // Ready-made failures. unexpected: code unreadable, the text of WentWrong::action, reason
  // "unexpected". unexpectedRead: as unexpected with WentWrong::reading. unconfirmed: code
  // unavailable, "Velto didn't confirm that. Check before you try again.".
  [[nodiscard]] static const VeltoError& unexpected();
  [[nodiscard]] static const VeltoError& unexpectedRead();
  [[nodiscard]] static const VeltoError& unconfirmed();

  // The failure to show for any error: a VeltoError unchanged; a `CancellationError` gives
  // unconfirmed (the action may or may not have happened); anything else is reported as
  // an unexpected error (an `UnexpectedFailure` was reported already and is not reported
  // again) and gives unexpected. A null pointer gives unexpected. Never throws.
  [[nodiscard]] static VeltoError shown(std::exception_ptr error) noexcept;
  [[nodiscard]] static VeltoError shown(const std::exception& error) noexcept;

  friend bool operator==(const VeltoError& a, const VeltoError& b);
};

template <>
struct RawValues<VeltoError::Code> {
  using C = VeltoError::Code;
  static constexpr std::array values{
      RawCase{C::invalidInput, "invalid_input"}, RawCase{C::unauthorized, "unauthorized"},
      RawCase{C::needsPerson, "needs_person"},   RawCase{C::notAllowed, "not_allowed"},
      RawCase{C::notFound, "not_found"},         RawCase{C::conflict, "conflict"},
      RawCase{C::rateLimited, "rate_limited"},   RawCase{C::upstream, "upstream"},
      RawCase{C::unavailable, "unavailable"},    RawCase{C::unknownTool, "unknown_tool"},
      RawCase{C::offline, "offline"},            RawCase{C::unreadable, "unreadable"},
  };
};

template <>
struct RawValues<VeltoError::LivePhase> {
  using P = VeltoError::LivePhase;
  static constexpr std::array values{
      RawCase{P::beforeHeaders, "live_before_headers"},
      RawCase{P::beforeReady, "live_before_ready"},
      RawCase{P::afterReady, "live_after_ready"},
      RawCase{P::cancelledBeforeHeaders, "live_cancelled_before_headers"},
      RawCase{P::cancelledBeforeReady, "live_cancelled_before_ready"},
      RawCase{P::cancelledAfterReady, "live_cancelled_after_ready"},
  };
};

template <>
struct RawValues<VeltoError::CredentialFailure> {
  using F = VeltoError::CredentialFailure;
  static constexpr std::array values{
      RawCase{F::initialXPCError, "directory_initial_xpc_error"},
      RawCase{F::initialAuthRefusal, "directory_initial_auth_refusal"},
      RawCase{F::renewalAuthRefusal, "directory_renewal_auth_refusal"},
      RawCase{F::initialRefusal, "directory_initial_service_refusal"},
      RawCase{F::renewalXPCError, "directory_renewal_xpc_error"},
      RawCase{F::renewalRefusal, "directory_renewal_service_refusal"},
  };
};

template <>
struct RawValues<VeltoError::HistoryOpenFailure> {
  using H = VeltoError::HistoryOpenFailure;
  static constexpr std::array values{
      RawCase{H::unsupportedTarget, "history_target_unsupported"},
      RawCase{H::storageNotReady, "history_storage_not_ready"},
      RawCase{H::pageUnavailable, "history_page_unavailable"},
      RawCase{H::headSaveRefused, "history_head_save_refused"},
      RawCase{H::pageSaveRefused, "history_page_save_refused"},
      RawCase{H::rangeSaveRefused, "history_range_save_refused"},
  };
};

// The failure's code and message, for test output and logs ("not_found: Velto doesn't have
// that."). Never holds anything beyond what the person would read.
std::ostream& operator<<(std::ostream& out, const VeltoError& error);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_VELTO_ERROR_H_
