/*
 * Reads one HTTP answer into memory under a byte cap, and holds the redirect rules that go with
 * it. boundedData checks its arguments, then hands the transport callbacks that judge redirects,
 * the head and each piece of the body; these record what happened in locals, which are turned into
 * a body, none or an exception once the transfer ends. Redirect policies and the bearer-token rule
 * both compare origins through sameOrigin, which works on normalised URL parts.
 */
#include "client/core/bounded_fetch.h"

#include <algorithm>
#include <utility>

#include "client/core/bounded_data_limits.h"
#include "client/core/call_failure.h"
#include "client/core/redirect_policy.h"
#include "client/core/task.h"
#include "client/core/url_parts.h"
#include "client/core/velto_error.h"
#include "client/core/velto_server.h"
#include "contract/check.h"

namespace velto {
namespace {

// The origin parts of a URL, scheme and host lower-cased, a port without leading zeros
// ("0443" is 443); an empty host or port counts as none.
struct OriginParts {
  std::optional<std::string> scheme;
  std::optional<std::string> host;
  std::optional<std::string> port;
};

// Changes only A to Z, whatever the locale; other bytes, such as those of UTF-8 text, stay as they
// are.
std::string lowercasedASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The origin parts of `url`; none when the client's URL reader refuses it.
std::optional<OriginParts> originParts(std::string_view url) {
  const auto split = URLParts::split(url);
  if (!split) return std::nullopt;
  OriginParts parts;
  if (split->scheme) parts.scheme = lowercasedASCII(*split->scheme);
  if (split->host && !split->host->empty()) parts.host = lowercasedASCII(*split->host);
  if (split->port && !split->port->empty()) {
    std::string_view port = *split->port;
    while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
    parts.port = std::string(port);
  }
  return parts;
}

}  // namespace

RedirectPolicy::RedirectPolicy(Allowed allowed) : allowed_(std::move(allowed)) {}

// A policy holding an empty function refuses like one that answers false, and so does a missing
// URL. An accepted URL is returned unchanged, as an owned copy.
std::optional<std::string> RedirectPolicy::decide(
    std::optional<std::string_view> proposedURL) const {
  if (!proposedURL || !allowed_) return std::nullopt;
  if (!allowed_(*proposedURL)) return std::nullopt;
  return std::string(*proposedURL);
}

RedirectPolicy RedirectPolicy::refuseAll() {
  return RedirectPolicy([](std::string_view) { return false; });
}

RedirectPolicy RedirectPolicy::sameOriginAs(std::string url) {
  // The closure owns its copy of the URL, so the policy can outlive the caller's string. Every
  // target is compared with this fixed URL, not with the previous hop.
  return RedirectPolicy(
      [origin = std::move(url)](std::string_view target) { return sameOrigin(target, origin); });
}

std::optional<BoundedBody> boundedData(const HTTPRequest& request, HTTPTransport& session,
                                       const BoundedDataLimits& limits) {
  const std::int64_t cap = limits.cap;
  const RedirectPolicy& policy = limits.policy;
  const std::optional<std::chrono::steady_clock::time_point>& deadline = limits.deadline;
  if (!VELTO_PRE(cap >= 1 && cap <= maximumBoundedFetchCap, "a cap of up to 64 MiB")) {
    throw UnexpectedFailure();
  }
  if (!VELTO_PRE(hasCleanHeaderLines(request), "a header holds no line break or NUL")) {
    throw UnexpectedFailure();
  }
  // A URL the reader refuses becomes parts with no scheme, which fails the check below, so nothing
  // is sent for it.
  const OriginParts target = originParts(request.url).value_or(OriginParts{});
  if (!VELTO_PRE(target.scheme == "https" ||
                     (target.scheme == "http" && target.host &&
                      VeltoServer::isLoopbackHost(*target.host)),
                 "plain http only on loopback")) {
    throw UnexpectedFailure();
  }
  const bool carriesToken = request.hasHeader("Authorization");

  std::optional<HTTPResponseHead> head;
  bool overCap = false;
  std::string data;

  HTTPExchange exchange;
  exchange.request = &request;
  // Two tests must both pass. With an Authorization header, each hop must keep the origin of the
  // URL it comes from, even if the policy would accept more. The policy is held by reference, as
  // are the locals in the callbacks below, so they must stay alive until perform returns.
  exchange.redirects.allowed = [&policy, carriesToken](std::string_view from, std::string_view to) {
    if (carriesToken && !sameOrigin(from, to)) return false;
    return policy.decide(to).has_value();
  };
  exchange.onHead = [&](const HTTPResponseHead& response) {
    head = response;
    if (response.status == 0) return ReceiveStep::stop;
    // An announced length over the cap ends the transfer before any of the body is stored.
    if (response.contentLength && *response.contentLength > static_cast<std::uint64_t>(cap)) {
      overCap = true;
      return ReceiveStep::stop;
    }
    // Room is reserved once for the announced length, already known to fit the cap; with no length
    // announced, the buffer grows as pieces arrive.
    data.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(response.contentLength.value_or(0), static_cast<std::uint64_t>(cap))));
    return ReceiveStep::proceed;
  };
  exchange.onBody = [&](std::string_view piece) {
    // Tested before appending, so the buffer never exceeds the cap. With a cap of 10 and 8 bytes
    // held, a piece of 2 is kept and a piece of 3 stops the read.
    if (static_cast<std::int64_t>(data.size() + piece.size()) > cap) {
      overCap = true;
      return ReceiveStep::stop;
    }
    data.append(piece);
    return ReceiveStep::proceed;
  };
  exchange.stop = currentStopToken();
  // A deadline already passed still gives a limit of one millisecond, never zero or a negative
  // time.
  if (deadline) {
    // The transport counts its total limit from the start of the exchange.
    exchange.totalLimit = std::max<std::chrono::nanoseconds>(
        *deadline - std::chrono::steady_clock::now(), std::chrono::milliseconds(1));
  }

  const HTTPTransferResult result = session.perform(exchange);
  // Must come before the looks at the result: the callbacks ended this transfer on purpose, and
  // that is reported as none, not as a failure.
  if (overCap) return std::nullopt;
  if (result.end == HTTPTransferResult::End::cancelled ||
      result.end == HTTPTransferResult::End::failed) {
    throw CallFailure::withoutAnswer(result, CallFailure::serverName(request.url));
  }
  // Reached when no head arrived or its status was 0, the case where onHead stopped the transfer
  // without setting overCap.
  if (!head || head->status == 0) throw CallFailure::notHTTP(CallFailure::serverName(request.url));
  if (!VELTO_POST(static_cast<std::int64_t>(data.size()) <= cap,
                  "the body read stays within the cap")) {
    throw UnexpectedFailure();
  }
  return BoundedBody{std::move(data), std::move(*head)};
}

bool sameOrigin(std::string_view a, std::string_view b) {
  // Two URLs that can't be split are not the same origin, even when their texts are equal. Absent
  // parts match only absent parts.
  const auto first = originParts(a);
  const auto second = originParts(b);
  if (!first || !second) return false;
  return first->scheme == second->scheme && first->host == second->host &&
         first->port == second->port;
}

}  // namespace velto
