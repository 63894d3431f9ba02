// The reads of CollaborationAPI: pages of a scope and a context's resources, all through
// velto_collaboration_list.
#include "client/collaboration/collaboration_api.h"

#include <utility>

#include "client/collaboration/internal/collaboration_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

using collaboration_internal::hasBytes;
using collaboration_internal::unreadable;

// In seconds, unlike the waits, which are in milliseconds. It must stay above kLongestWait: a
// watch that waits its full 15 seconds still has 15 left for the answer to arrive.
constexpr double kTimeout = 30;
constexpr const char* kList = "velto_collaboration_list";
constexpr std::int64_t kPage = 25;
// This is also the highest limit pageRead lets through, so a larger value here would make each
// read of older contexts fail its precondition.
constexpr std::int64_t kOlderPage = 100;
constexpr std::int64_t kLongestWait = 15'000;

// The input of one list read; each optional key is sent only when set.
struct ListInput {
  // The members are filled by position in after, read, firstRead and morePage, so their order
  // matters: swapping described and older would still compile and ask for the wrong page.
  std::int64_t limit = kPage;
  std::optional<std::string> cursor;
  std::int64_t waitMS = 0;
  bool described = false;
  bool older = false;
};

// A page of `limit` after `cursor`, the server waiting up to `waitMS`.
ListInput after(std::int64_t limit, std::optional<std::string> cursor = std::nullopt, std::int64_t waitMS = 0) {
  return {limit, std::move(cursor), waitMS, false, false};
}

// A wait of 0 and a false flag are left out, not sent as 0 or false. So after(kPage) becomes just
// "scope" and "limit" 25.
JSONValue listInput(const CollaborationScope& scope, const ListInput& list) {
  JSONValue::Object input;
  input.insertOrAssign("scope", scope.wire());
  input.insertOrAssign("limit", list.limit);
  if (list.cursor) input.insertOrAssign("cursor", *list.cursor);
  if (list.waitMS > 0) input.insertOrAssign("waitMs", list.waitMS);
  if (list.described) input.insertOrAssign("described", true);
  if (list.older) input.insertOrAssign("older", true);
  return JSONValue(std::move(input));
}

// No cursor is fine, as that asks for the start of a list; an empty cursor is not, because a
// cursor that is present needs at least one byte.
bool isContinuation(const std::optional<std::string>& cursor) {
  return !cursor || hasBytes(*cursor, 1, CollaborationPage::longestCursor);
}

// Checks the two preconditions of a page read, then reads the page.
CollaborationPage pageRead(const ToolClient& tools, const CollaborationScope& scope,
                           const ListInput& list) {
  // The page reads all come through this function, so their callers pass limits and waits on
  // without checking them.
  VELTO_REQUIRE(scope.valid() && list.limit >= 1 && list.limit <= 100 && list.waitMS >= 0 &&
                    list.waitMS <= kLongestWait,
                "an authorized scope and bounded watch");
  VELTO_REQUIRE(isContinuation(list.cursor), "a bounded opaque continuation");
  const JSONValue answer = tools.call<JSONValue>(kList, listInput(scope, list), kTimeout);
  return CollaborationPage::read(answer, scope);
}

}  // namespace

CollaborationPage CollaborationAPI::read(const CollaborationReadRequest& request) const {
  const auto& scope = request.scope;
  const auto& cursor = request.cursor;
  const auto& waitMS = request.waitMS;
  const auto& described = request.described;
  const auto& older = request.older;
  const auto& limit = request.limit;
  return pageRead(tools, scope, {limit, cursor, waitMS, described, older});
}

// None means that this form of the read was refused, not that the scope is empty. firstPage
// answers it with a plain read, while followPage hands it on to its caller.
std::optional<CollaborationPage> CollaborationAPI::firstRead(const CollaborationScope& scope) const {
  try {
    return pageRead(tools, scope, {firstReadLimit, std::nullopt, 0, true, false});
  } catch (const VeltoError& error) {
    // Only this code is turned into none. The bare throw passes the same exception on, with its
    // code and details intact.
    if (error.code == VeltoError::Code::invalidInput) return std::nullopt;
    throw;
  }
}

CollaborationPage CollaborationAPI::firstPage(const CollaborationScope& scope) const {
  // A second call follows only when the first read gave none; other failures leave as exceptions
  // before the plain page is tried.
  if (auto page = firstRead(scope)) return std::move(*page);
  return pageRead(tools, scope, after(kPage));
}

CollaborationPage CollaborationAPI::morePage(const CollaborationScope& scope,
                                             const std::optional<std::string>& cursor) const {
  // A cursor settles the matter: the page after it is asked for without "older" or "described",
  // whatever the scope.
  if (cursor) return pageRead(tools, scope, after(kPage, cursor));
  const bool fleet = scope.kind == CollaborationScope::Kind::fleet;
  return pageRead(tools, scope, {kOlderPage, std::nullopt, 0, fleet, true});
}

std::optional<CollaborationPage> CollaborationAPI::followPage(const CollaborationScope& scope,
                                                              const std::optional<std::string>& cursor,
                                                              std::int64_t waitMS, bool walking) const {
  // walking tells a walk that has no cursor yet from a fresh start. On the fresh path waitMS is
  // neither used nor checked; with walking true and no cursor, a plain page of 25 is read with the
  // wait.
  if (!cursor && !walking) return firstRead(scope);
  return pageRead(tools, scope, after(kPage, cursor, waitMS));
}

CollaborationResources CollaborationAPI::resources(const CollaborationScope& scope,
                                                   const std::string& contextID,
                                                   const std::string& cursor) const {
  VELTO_REQUIRE(scope.valid() && isUUIDString(contextID) && hasBytes(cursor, 1, 16'000),
                "exact resource continuation custody");
  JSONValue::Object input;
  input.insertOrAssign("scope", scope.wire());
  input.insertOrAssign("resourceContextId", contextID);
  input.insertOrAssign("resourceCursor", cursor);
  input.insertOrAssign("limit", kPage);
  const JSONValue answer = tools.call<JSONValue>(kList, JSONValue(std::move(input)), kTimeout);

  constexpr std::string_view kResourcePage = "collaboration resource page";
  // Another schema or mode is refused first, before any of the fields below is interpreted.
  if (answer["schema"].string() != "velto-collaboration/v1" ||
      answer["mode"].string() != "resource_page") {
    unreadable(kResourcePage);
  }
  if (CollaborationScope::read(answer["scope"]) != scope) unreadable(kResourcePage);
  const JSONValueRef page = answer["resourcePage"];
  const auto context = page["contextId"].string();
  // One element past the bound is enough to tell a page that holds too many.
  const auto elements = reading::items(page["resources"], 257);
  // UUIDs may be written in either case, so both sides are lowercased before they are compared.
  // The array test tells a missing list, which is refused, from an empty one, which gives no
  // resources.
  if (page.object() == nullptr || !context || text::lowercased(*context) != text::lowercased(contextID) ||
      page["resources"].array() == nullptr || elements.size() > 256) {
    unreadable(kResourcePage);
  }
  CollaborationResources resources;
  resources.resources.reserve(elements.size());
  for (const JSONValue& element : elements) {
    // Nothing is caught here, so one element that its reader refuses fails the whole read instead
    // of leaving a gap in the list.
    resources.resources.push_back(CollaborationResource::read(element));
  }
  resources.read = CollaborationResourceRead::read(page["read"]);
  return resources;
}

// The API root's getter of this area, defined here so that the root includes no area.
CollaborationAPI VeltoAPI::collaboration() const { return {tools}; }

}  // namespace velto
