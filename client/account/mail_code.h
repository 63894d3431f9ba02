// MailCode: the rules of the eight-character codes a person asks the server to mail and
// types back: the code's canonical form, when an address can be mailed, the wait before
// mailing again and the words a person sees when asking or redeeming fails.
//
// Not a network client (SignInAPI sends the requests) and no state: every member is static.
#ifndef VELTO_CLIENT_ACCOUNT_MAIL_CODE_H_
#define VELTO_CLIENT_ACCOUNT_MAIL_CODE_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/velto_error.h"

namespace velto {

// A caseless namespace of constants and static operations; none of them fails.
struct MailCode {
  // Letters and digits in a mailed code, not counting the dash.
  static constexpr int length = 8;
  // The most characters a typed code may have before it is not read at all.
  static constexpr int longestTyped = 40;
  // Seconds the app waits before it offers to mail another code.
  static constexpr double resendWait = 30;
  // The furthest a wait may reach, in seconds (one day).
  static constexpr double longestWait = 86400;

  // The canonical code ("ABCD-1234") of a typed text, or none: over 40 characters gives
  // none; the text is upper-cased, "O" read as "0", "I" and "L" as "1"; only ASCII letters
  // and digits (single-scalar characters) are kept; exactly eight kept give the first four,
  // "-", the last four. Postcondition "eight characters and the dash between their halves".
  [[nodiscard]] static std::optional<std::string> canonical(std::string_view typed);

  // Whether a code can be mailed to `address`: trimmed of white space and newlines, at most
  // 254 characters, exactly one "@" with text on both sides, and no white space anywhere.
  [[nodiscard]] static bool addressable(std::string_view address);

  // Whether `failure` means the server cannot mail codes: status 404 or 501, or 503 with
  // the reason "mail_unavailable".
  [[nodiscard]] static bool unsupported(const VeltoError& failure);

  // When the wait before mailing again ends: `until` (now + 60 s when none), at most one day
  // from now. Postcondition "at most a day away".
  [[nodiscard]] static Date waitEnd(std::optional<Date> until, Date now);

  // The failure to show when asking for a code failed: rate limited (code or status 429)
  // names the retry time; an unsupported server says "<host> can't mail sign-in codes. Use
  // your password instead."; anything else is returned unchanged. Precondition "the
  // failure names the server" (host not empty), reported only; postcondition "only the
  // words change".
  [[nodiscard]] static VeltoError askFailure(const VeltoError& failure, std::string_view host,
                                             Date now);

  // The failure to show when redeeming a code failed: a 401 or the reason
  // "invalid_credentials" says the code isn't right; rate limited names the retry time;
  // anything else is returned unchanged. Postcondition "only the words change".
  [[nodiscard]] static VeltoError redeemFailure(const VeltoError& failure, Date now);

  // The words for a retry time: "in a few minutes" without one, else "in a minute" or
  // "in <n> minutes" (seconds from now clamped to 0...86400, minutes rounded up).
  // Postcondition "a time from now".
  [[nodiscard]] static std::string retryPhrase(std::optional<Date> retryAfter, Date now);

  // A failure with the facts of `failure` (code, reason, link, status, transport code,
  // retry time) and `message` as its words; no stream phase or local branch.
  [[nodiscard]] static VeltoError reworded(const VeltoError& failure, std::string message);
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_MAIL_CODE_H_
