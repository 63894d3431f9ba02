// The operations of SpacesAPI on the requests and the activity of a space.
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/space_request.h"
#include "client/spaces/spaces_api.h"
#include "client/waiting/stream_api.h"
#include "client/waiting/stream_filter.h"

namespace velto {

std::vector<SpaceRequest> SpacesAPI::requests(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_space_request_list",
      JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"state", "waiting"}}),
      spaces_internal::kTimeout);
  std::vector<SpaceRequest> requests;
  for (const JSONValue& element :
       reading::items(answer["requests"], space_reading::listBound)) {
    auto request = SpaceRequest::read(element);
    // The space test comes first, so a request of another space never hides one of this
    // space with the same id.
    if (request && request->spaceID == spaceID) requests.push_back(std::move(*request));
  }
  space_reading::keepFirstOfEachID(
      requests, [](const SpaceRequest& r) -> const std::string& { return r.id; });
  bool onlyThisSpace = true;
  for (const auto& request : requests) onlyThisSpace = onlyThisSpace && request.spaceID == spaceID;
  VELTO_ENSURE(onlyThisSpace, "only the space's requests");
  return requests;
}

std::vector<StreamEvent> SpacesAPI::activity(const std::string& spaceID, std::int64_t limit) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  VELTO_REQUIRE(limit >= 1 && limit <= 50, "a few events");
  // A space id may be up to 200 characters, the stream filter takes 40: a longer one is a
  // valid argument the stream cannot serve, refused here instead of breaking the filter's
  // rule.
  if (text::characterCount(spaceID) > StreamFilter::maxID) {
    throw VeltoError::invalidInput(
        "The activity of this space can't be shown: its id is longer than the activity "
        "stream takes.");
  }
  StreamFilter filter;
  filter.spaceId = spaceID;
  StreamPage page = StreamAPI{tools}.page(filter, std::nullopt, limit);
  std::vector<StreamEvent> events = std::move(page.events);
  if (events.size() > static_cast<std::size_t>(limit))
    events.resize(static_cast<std::size_t>(limit));
  VELTO_ENSURE(events.size() <= static_cast<std::size_t>(limit), "at most a page of events");
  return events;
}

}  // namespace velto
