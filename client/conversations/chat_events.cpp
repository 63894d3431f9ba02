// The operations of ChatAPI on the live side of a conversation: its event stream, and who
// the signed-in person is on Core.
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_event_stream.h"
#include "client/core/core_client.h"
#include "client/core/id_checks.h"
#include "client/core/journey.h"
#include "client/core/journey_context.h"
#include "client/core/no_input.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/telemetry/journey_reporter.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kStatusTool = "velto_status";
constexpr std::string_view kIdentity = "canonical account identity";

}  // namespace

ConversationEventStream ChatAPI::events(std::string_view conversationID,
                                        std::optional<std::string> after,
                                        std::function<void()> onOpen) const {
  // Only reported: the stream cannot fail here, so it goes out with the id it was given.
  (void)VELTO_PRE(isUUIDString(conversationID), "a conversation's id is a UUID");
  const JourneyAttempt attempt = JourneyReporter::begin(Journey::chatLive);
  std::vector<URLQueryItem> query;
  if (!after) query.push_back(URLQueryItem{"catchup", "latest"});
  auto opening = std::make_shared<ConversationEventStream::Opening>(attempt, std::move(onOpen));
  // The Core client's reader sees the context bound here, so the request carries the
  // attempt's request id and the chat.live journey.
  EventStream<ServerSentEvent> events = JourneyContext::withCurrent(attempt.context, [&] {
    try {
      return core->events(
          {.path = CoreClient::conversationEventsPath(text::lowercased(conversationID)),
           .query = std::move(query),
           .lastEventID = std::move(after),
           .renewOnAuth = true,
           .onOpen = [opening] { ConversationEventStream::opened(*opening); }});
    } catch (...) {
      // An id that cannot be a path segment: the stream fails at its first next().
      return EventStream<ServerSentEvent>::failed(std::current_exception());
    }
  });
  return ConversationEventStream(std::move(opening), std::move(events));
}

std::optional<std::string> ChatAPI::coreUserID() const {
  const JSONValue answer =
      tools.call<JSONValue>(Tool(std::string(kStatusTool)), NoInput{}, kTimeout);
  const JSONValueRef person = answer["person"];
  if (person.object() == nullptr) throw VeltoError::unreadable(kStatusTool);
  const JSONValueRef coreID = person["coreId"];
  if (!coreID || coreID.isNull()) return std::nullopt;
  const auto text = coreID.string();
  if (!text) throw VeltoError::unreadable(kStatusTool);
  if (text->empty()) return std::nullopt;
  auto lowered = lowercasedUUID(*text);
  if (!lowered) throw VeltoError::unreadable(kIdentity);
  return lowered;
}

}  // namespace velto
