// StreamAPI: the record of the area of the activity stream on the Core server. It holds the
// tool client that the area's operations use: pages of events going back in time, a long
// poll for newer ones and one event with its context (stream_operations.cpp), and approval
// decisions, the review of a use request and a cap's limits (approval_operations.cpp).
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_WAITING_STREAM_API_H_
#define VELTO_CLIENT_WAITING_STREAM_API_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/tool_client.h"
#include "client/waiting/approval_decision.h"
#include "client/waiting/stream_cap_limits.h"
#include "client/waiting/stream_decide_request.h"
#include "client/waiting/stream_event.h"
#include "client/waiting/stream_filter.h"
#include "client/waiting/use_review.h"

namespace velto {

// The area of the activity stream: made from a tool client (`StreamAPI{tools}`), or handed
// out by VeltoAPI::stream(). A value, cheap to copy (copies share the token provider, the HTTP
// client and the org scope); safe to share between threads.
//
// Every operation makes one tool call with a timeout of 30 seconds. A broken precondition is
// reported and throws `UnexpectedFailure` before anything is sent; failures of the call itself
// (transport, a refused answer, an answer that does not decode, as VeltoError unreadable
// naming the tool) pass through as ToolClient::call throws them. An answer that decodes but
// is not what was asked for throws VeltoError unreadable naming the tool. Nothing is retried.
struct StreamAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The input of velto_stream_list: the filter's members, then the cursors, the wait and the
  // limit, flat in one object; a member that is none is left out.
  struct Input {
    StreamFilter filter;
    // Page back from this cursor.
    std::optional<std::string> before;
    // Follow from this cursor.
    std::optional<std::string> after;
    // How long the server may hold the request open, in milliseconds.
    std::optional<std::int64_t> waitMs;
    // The most events wanted.
    std::optional<std::int64_t> limit;

    // The input's keys, in order.
    static constexpr std::array<std::string_view, 10> keys{
        "capId", "keyId", "agentId", "personId", "spaceId", "kind",
        "before", "after", "waitMs", "limit"};
  };

  // The input of velto_stream_show.
  struct Show {
    std::string eventId;
  };

  // The input of velto_approval_decide. "hold" is sent only as true; "shown" only when given.
  struct Decide {
    std::string approvalId;
    ApprovalKind kind = ApprovalKind::cap;
    ApprovalDecision decision = ApprovalDecision::allow;
    std::optional<bool> hold;
    std::optional<std::string> shown;
  };

  // The answer of velto_caps.
  struct Answer {
    // The most caps read; later ones are never read.
    static constexpr std::size_t maxCaps = 1000;

    std::vector<StreamCapLimits> caps;
  };

  // The largest page `page` asks for, the longest wait of `follow` in milliseconds, and the
  // longest event and approval ids, in characters.
  static constexpr std::int64_t maxPage = 200;
  static constexpr std::int64_t maxWaitMs = 15'000;
  static constexpr std::size_t maxEventID = 210;
  static constexpr std::size_t maxApprovalID = 210;
  // The most cards `use` asks for and looks at, and the longest request and cap ids.
  static constexpr std::int64_t useCardLimit = 100;
  static constexpr std::size_t maxRequestID = 200;
  static constexpr std::size_t maxCapID = 40;
  // The failure `use` gives for a request id it cannot send.
  static constexpr std::string_view unnamedRequest = "Velto couldn't name that request.";

  // ---- The stream (stream_operations.cpp).

  // One page of events matching `filter`, going back from `before` (velto_stream_list with
  // the filter, "before" and "limit" when given). Precondition "a page of 1 to 200" (`limit`
  // none or 1 to 200). An event with an empty id makes the whole page unreadable.
  [[nodiscard]] StreamPage page(const StreamFilter& filter,
                                const std::optional<std::string>& before = std::nullopt,
                                std::optional<std::int64_t> limit = std::nullopt) const;

  // Events newer than `after`, the server holding the request open up to `waitMs`
  // (velto_stream_list with the filter, "after", "waitMs" and "limit" when given; the limit
  // is not bounded here and the timeout stays 30 seconds). Preconditions "a cursor to follow
  // from" (`after` not empty) and "a wait of at most 15 seconds" (0 to 15,000). The page is
  // returned as decoded.
  [[nodiscard]] StreamPage follow(const std::string& after, const StreamFilter& filter,
                                  std::int64_t waitMs,
                                  std::optional<std::int64_t> limit = std::nullopt) const;

  // The event `id` with its context (velto_stream_show with {"eventId": id}). Precondition
  // "an event is named by its id" (1 to 210 characters). An answer about another event (any
  // difference, case included) is unreadable.
  [[nodiscard]] StreamDetail event(const std::string& id) const;

  // ---- Approvals (approval_operations.cpp).

  // Decides the approval `approvalId` (velto_approval_decide) and returns the answer unread;
  // with `hold`, the answer may describe a held Allow (HeldAllow::of). Preconditions, in
  // order: "an approval is named by its id" (1 to 210 characters), "only an Allow is held"
  // and "only a use's Allow says what was shown, by its hash" (`shown` only with kind use,
  // decision allow, and passing UseReview::isHash).
  [[nodiscard]] JSONValue decide(const StreamDecideRequest& request) const;

  // The review of the waiting use request `requestID`: the first of the first 100 waiting
  // use cards (velto_card_list with {"state": "waiting", "kind": "use", "limit": 100}) whose
  // "kind" is "use" and whose "ref" is the id, both compared lower-cased, read with
  // UseReview::of; none when no card matches. Throws VeltoError invalid_input "Velto couldn't
  // name that request." before sending for an id that is empty, longer than 200 characters
  // or holds white space; unreadable naming velto_card_list when "cards" is not an array or
  // the matching card's detail does not read.
  [[nodiscard]] std::optional<UseReview> use(const std::string& requestID) const;

  // What the cap `capID` allows: the first cap of velto_caps (input {}) whose capId is
  // exactly `capID`; none when no cap matches. Precondition "a cap is named by its id" (1 to
  // 40 characters).
  [[nodiscard]] std::optional<StreamCapLimits> limits(const std::string& capID) const;
};

// The flat stored form of a list input (encoding only).
template <>
struct StoredCoding<StreamAPI::Input> {
  static JSONValue encode(const StreamAPI::Input& input);
};

VELTO_STORED_FIELDS(StreamAPI::Show, eventId)
VELTO_STORED_FIELDS(StreamAPI::Decide, approvalId, kind, decision, hold, shown)
// The decoded form of the answer of velto_caps: "caps" required and cut to maxCaps before
// it is read.
template <>
struct StoredCoding<StreamAPI::Answer> {
  static StreamAPI::Answer decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_STREAM_API_H_
