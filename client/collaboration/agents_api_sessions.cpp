// The session operations of AgentsAPI: the session directory, session messages and a
// session's latest output.
#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/agents_api.h"
#include "client/collaboration/session_directory.h"
#include "client/collaboration/session_messages.h"
#include "client/core/answer_reading.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;

// Passes an absent text and also an empty one, which the caller then sends as an empty string
// instead of leaving it out.
bool within(const std::optional<std::string>& text, std::size_t max) {
  return !text || reading::hasCharacters(*text, 0, max);
}

// Differs from within for a text that is present but empty: that is refused, not taken for an
// absent one.
bool filledWithin(const std::optional<std::string>& text, std::size_t max) {
  return !text || reading::hasCharacters(*text, 1, max);
}

}  // namespace

SessionDirectoryPage AgentsAPI::sessions(const SessionDirectoryQuery& query,
                                         const std::optional<std::string>& cursor) const {
  VELTO_REQUIRE(query.limit >= 1 && query.limit <= 200 && within(query.query, 200),
                "bounded directory lookup");
  VELTO_REQUIRE(within(query.machine, 1000) && within(query.repo, 1000), "bounded directory filters");
  VELTO_REQUIRE(filledWithin(cursor, 16'000), "a bounded opaque directory cursor");
  JSONValue::Object input;
  input.insertOrAssign("mode", "directory");
  input.insertOrAssign("view", rawValue(query.view));
  if (query.query) input.insertOrAssign("query", *query.query);
  if (query.machine) input.insertOrAssign("machine", *query.machine);
  if (query.repo) input.insertOrAssign("repo", *query.repo);
  input.insertOrAssign("limit", query.limit);
  if (cursor) input.insertOrAssign("cursor", *cursor);
  const JSONValue answer = tools.call<JSONValue>("velto_session_list", JSONValue(std::move(input)), kTimeout);
  SessionDirectoryPage page = SessionDirectoryPage::read(answer, query.limit);
  // The answer has to name the view that was asked for. One that names no view fails as well,
  // since an absent string differs from every raw value. Without this test, rows of another view
  // would pass for the requested ones.
  if (page.scope["view"].string() != rawValue(query.view)) {
    throw VeltoError::unreadable("session directory view");
  }
  return page;
}

SessionMessagePage AgentsAPI::messages(std::optional<SessionMessageGroup> group,
                                       const std::optional<std::string>& session,
                                       const std::optional<std::string>& cursor, std::int64_t limit) const {
  // Either argument may be missing, but not both: a group alone covers all sessions, a session
  // alone covers every group.
  VELTO_REQUIRE(group || session, "every group only for one session's page");
  VELTO_REQUIRE(filledWithin(session, 500), "one exact session, or all of them");
  VELTO_REQUIRE(filledWithin(cursor, 500), "an opaque bounded cursor");
  VELTO_REQUIRE(limit >= 1 && limit <= SessionMessagePage::maxPageSize, "a page the tool gives");
  JSONValue::Object input;
  if (group) input.insertOrAssign("group", rawValue(*group));
  if (session) input.insertOrAssign("sessionId", *session);
  if (cursor) input.insertOrAssign("cursor", *cursor);
  input.insertOrAssign("limit", limit);
  const JSONValue answer = tools.call<JSONValue>("velto_inbox_list", JSONValue(std::move(input)), kTimeout);
  SessionMessagePage page = SessionMessagePage::read(answer);
  // Holds views of the ids inside page.messages, so the messages must not be changed or moved
  // while this set is in use.
  std::set<std::string_view> ids;
  // insert gives false for an id it already holds: for the ids a, b, a the third message ends the
  // walk and once is false. An empty page counts as unique.
  const bool once = std::all_of(page.messages.begin(), page.messages.end(),
                                [&](const SessionMessage& message) { return ids.insert(message.id).second; });
  // The size is held against the largest page, not against the limit of this call.
  VELTO_ENSURE(once && page.messages.size() <= static_cast<std::size_t>(SessionMessagePage::maxPageSize),
               "each row once, at most a page");
  VELTO_POST(page.messages.size() <= static_cast<std::size_t>(SessionMessagePage::maxPageSize),
             "at most a page");
  return page;
}

SessionLatestOutput AgentsAPI::latestOutput(const std::string& session) const {
  VELTO_REQUIRE(reading::hasCharacters(session, 1, 1000), "one exact session");
  JSONValue::Object input;
  input.insertOrAssign("session", session);
  // Ten seconds in milliseconds, well inside the 30 seconds of kTimeout, so that an answer given
  // after the full wait still arrives before the call times out.
  input.insertOrAssign("waitMs", 10'000);
  return SessionLatestOutput::read(
      tools.call<JSONValue>("velto_session_ask", JSONValue(std::move(input)), kTimeout));
}

}  // namespace velto
