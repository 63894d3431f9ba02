// The operation of ChatAPI that opens the change feed of all the person's conversations.
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/change_feed_frame.h"
#include "client/core/call_failure.h"
#include "client/core/core_client.h"
#include "client/core/event_stream.h"
#include "client/core/server_sent_event.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::string_view kFeedRoute = "/api/v1/conversations/freshness/events";

}  // namespace

EventStream<ServerSentEvent> ChatAPI::historyEvents(std::optional<std::string> after) const {
  try {
    VELTO_REQUIRE(expectedAccount && !expectedAccount->empty(),
                  "the account coordinator is signed in");
    VELTO_REQUIRE(!after || ChangeFeedFrame::isCursor(*after),
                  "a resume point Core gave, safe as a header");
    const std::vector<URLQueryItem> query{URLQueryItem{"changes", "1"},
                                          URLQueryItem{"expectedAccount", *expectedAccount}};
    // A refused token is not renewed: the caller decides when to open the feed again.
    return core->events({.path = std::string(kFeedRoute),
                        .query = query,
                        .lastEventID = std::move(after),
                        .onRefusedToken = CallFailure::RefusedToken::fail});
  } catch (const UnexpectedFailure&) {
    // A broken rule ends the stream at once; nothing is sent.
    return EventStream<ServerSentEvent>::failed(std::current_exception());
  }
}

}  // namespace velto
