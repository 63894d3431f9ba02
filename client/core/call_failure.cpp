/*
 * Turns the ways a call can fail into VeltoError values with consistent wording. Answers with a
 * status go through ofAnswer, and exchanges that ended without a readable answer go through
 * withoutAnswer. Most functions return the failure for the caller to throw; succeeded throws it
 * itself. The names put into the messages come from answerTo and serverName.
 */
#include "client/core/call_failure.h"

#include <curl/curl.h>

#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {

std::string_view CallFailure::answerTo(const HTTPRequest& request) noexcept {
  // An answer bound with an empty name counts as having none, so the message falls back to the
  // URL's path.
  if (request.answerBound && !request.answerBound->answerTo.empty()) {
    return request.answerBound->answerTo;
  }
  return urlPath(request.url);
}

std::string CallFailure::serverName(std::string_view url) {
  const auto parts = URLParts::split(url);
  // The fallback is worded to fit where a host name would stand, as in "the server's answer wasn't
  // HTTP."
  if (!parts || !parts->host || parts->host->empty()) return "the server";
  std::string name = *parts->host;
  text::lowercaseASCII(name);
  return name;
}

std::string CallFailure::serverName(const VeltoServer& server) {
  return serverName(server.origin());
}

VeltoError CallFailure::ofAnswer(int status, std::string_view body,
                                 std::optional<std::string_view> retryAfter,
                                 std::string_view answerTo, Date now) {
  // Only refusals have their body and retry time read; a 302 that nobody followed, for example,
  // gives the unreadable failure.
  if (isRefusalStatus(status)) return VeltoError::fromAnswer(status, body, retryAfter, now);
  return VeltoError::unreadable(answerTo);
}

VeltoError CallFailure::ofAnswer(const HTTPAnswer& answer, std::string_view answerTo, Date now) {
  return ofAnswer(answer.status, answer.data, answer.header("retry-after"), answerTo, now);
}

HTTPAnswer CallFailure::succeeded(HTTPAnswer answer, std::string_view answerTo) {
  if (!answer.succeeded()) throw ofAnswer(answer, answerTo);
  return answer;
}

VeltoError CallFailure::withoutAnswer(const HTTPTransferResult& result, std::string_view server,
                                      std::optional<VeltoError::LivePhase> cancelledPhase,
                                      std::optional<VeltoError::LivePhase> failedPhase) {
  using End = HTTPTransferResult::End;
  switch (result.end) {
    // Both ends mean this side stopped the exchange, so they carry the cancelled phase; the
    // transport failures below carry the failed one.
    case End::cancelled:
    case End::stoppedByReceiver:
      return VeltoError::answerLost(server, cancelledPhase);
    case End::redirectRefused:
      // What libcurl itself answers for a redirect its protocol rules refuse.
      return VeltoError::transport(CURLE_UNSUPPORTED_PROTOCOL, server, failedPhase);
    case End::failed:
      // A transfer its own progress callback ended was stopped, not failed on the way.
      if (result.transportCode == CURLE_ABORTED_BY_CALLBACK) {
        return VeltoError::answerLost(server, cancelledPhase);
      }
      return VeltoError::transport(result.transportCode, server, failedPhase, result.osErrno);
    // The exchange ran to its end, yet the caller found no answer to read, so it leaves the switch
    // for the not-HTTP failure.
    case End::completed:
      break;
  }
  return notHTTP(server);
}

VeltoError CallFailure::notHTTP(std::string_view server) {
  return VeltoError(VeltoError::Code::unreadable, std::string(server) + "'s answer wasn't HTTP.");
}

UnexpectedFailure CallFailure::renewalNotOffered() {
  // The condition is the constant false because getting here is itself the broken rule; the check
  // reports it, and authorized throws the failure returned.
  VELTO_PRE(false, "a send asks for a renewal only when offered");
  return UnexpectedFailure();
}

}  // namespace velto
