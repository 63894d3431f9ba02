// The stream operations of StreamAPI: pages, following and one event.
#include <algorithm>
#include <string>

#include "client/core/answer_reading.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/waiting/internal/operation_rules.h"
#include "client/waiting/stream_api.h"

namespace velto {

namespace {

using waiting_internal::kTimeout;

constexpr const char* kList = "velto_stream_list";
constexpr const char* kShow = "velto_stream_show";

}  // namespace

// The filter's own stored form is copied into the same flat object as the paging members, so the
// tool sees one level of arguments. Members that are not set are left out instead of being written
// as null.
JSONValue StoredCoding<StreamAPI::Input>::encode(const StreamAPI::Input& input) {
  JSONValue::Object members;
  const JSONValue filter = StoredForm::encode(input.filter);
  if (const auto* given = filter.object()) {
    for (const auto& [key, value] : *given) members.insertOrAssign(key, value);
  }
  if (input.before) members.insertOrAssign("before", *input.before);
  if (input.after) members.insertOrAssign("after", *input.after);
  if (input.waitMs) members.insertOrAssign("waitMs", *input.waitMs);
  if (input.limit) members.insertOrAssign("limit", *input.limit);
  return members;
}

StreamPage StreamAPI::page(const StreamFilter& filter, const std::optional<std::string>& before,
                           std::optional<std::int64_t> limit) const {
  // No limit at all passes, and encode then leaves "limit" out; a limit of 0 fails here, before
  // anything is sent.
  VELTO_REQUIRE(!limit || (*limit >= 1 && *limit <= maxPage), "a page of 1 to 200");
  StreamPage page = tools.call<StreamPage>(
      kList, Input{filter, before, std::nullopt, std::nullopt, limit}, kTimeout);
  // Every event of a page has an id; the server broke that rule, so the page is unreadable.
  const bool named = std::none_of(page.events.begin(), page.events.end(),
                                  [](const StreamEvent& event) { return event.id.empty(); });
  if (!named) throw VeltoError::unreadable(kList);
  return page;
}

StreamPage StreamAPI::follow(const std::string& after, const StreamFilter& filter,
                             std::int64_t waitMs, std::optional<std::int64_t> limit) const {
  // An empty cursor is still a set optional, so without this check encode would send "after" as an
  // empty string.
  VELTO_REQUIRE(!after.empty(), "a cursor to follow from");
  VELTO_REQUIRE(waitMs >= 0 && waitMs <= maxWaitMs, "a wait of at most 15 seconds");
  // The wait is sent even when it is 0. The longest wait, 15 seconds, has to stay below the call's
  // own timeout, or a quiet stream would end as a timeout.
  return tools.call<StreamPage>(kList, Input{filter, std::nullopt, after, waitMs, limit},
                                kTimeout);
}

StreamDetail StreamAPI::event(const std::string& id) const {
  // The bound is checked before the call, so an empty or overlong id costs no request.
  VELTO_REQUIRE(reading::hasCharacters(id, 1, maxEventID),
                        "an event is named by its id");
  StreamDetail detail = tools.call<StreamDetail>(kShow, Show{id}, kTimeout);
  // The answer must be about the event asked for, letter for letter.
  if (detail.event.id != id) throw VeltoError::unreadable(kShow);
  return detail;
}

}  // namespace velto
