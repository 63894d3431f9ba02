// DesktopAPI: live sessions, the person's agents, waking one, and memory-source coverage.
#include <set>
#include <string>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/no_input.h"
#include "client/core/tool_calls.h"
#include "client/home/desktop_api.h"
#include "client/home/home_reading.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

// Reads live sessions, agents and source coverage through tool calls, and wakes an agent. The list
// methods share one path: call the tool, read the items under a known key, skip what does not
// read, then check the finished list and throw if the check fails. Sessions and agents are also
// reduced to one entry per id, the first one met. Nothing is kept between calls.
constexpr double kTimeout = 30;
constexpr std::size_t kLongestAgent = 80;
constexpr std::size_t kLongestReason = 500;

// Whether the ids of `items` are all different.
template <typename Item>
bool eachOnce(const std::vector<Item>& items) {
  // Holds views into the items' own ids, which is enough because the items do not change during
  // the check. Ids a, b, a give false at the third insert.
  std::set<std::string_view> ids;
  for (const Item& item : items) {
    if (!ids.insert(item.id).second) return false;
  }
  return true;
}

}  // namespace

std::vector<LiveSession> DesktopAPI::liveSessions() const {
  const JSONValue answer = tools.call<JSONValue>(
      Tool("velto_session_list"), JSONValue(JSONValue::Object{{"live", true}}), kTimeout);
  std::vector<LiveSession> sessions;
  std::set<std::string, std::less<>> seen;
  // "sessions" is read first, so a session listed under both keys keeps its "sessions" entry.
  for (const std::string_view key : {"sessions", "recipients"}) {
    for (const JSONValue& item : reading::items(answer[key], home_reading::kListBound)) {
      auto session = LiveSession::read(item);
      // The set stores its own copy of the id, made before the session is moved away, so later
      // comparisons do not depend on the moved object.
      if (session && seen.insert(session->id).second) sessions.push_back(std::move(*session));
    }
  }
  if (!VELTO_POST(eachOnce(sessions), "each session once")) throw UnexpectedFailure();
  return sessions;
}

std::vector<DesktopAgent> DesktopAPI::agents() const {
  const JSONValue answer = tools.call<JSONValue>(Tool("velto_agent_list"), NoInput{}, kTimeout);
  std::vector<DesktopAgent> agents;
  std::set<std::string, std::less<>> seen;
  for (const JSONValue& item : reading::items(answer["agents"], home_reading::kListBound)) {
    // Skipped before the id is recorded, so a revoked entry does not block a later valid one with
    // the same id.
    if (home_reading::revoked(item)) continue;
    auto agent = DesktopAgent::read(item);
    if (agent && seen.insert(agent->id).second) agents.push_back(std::move(*agent));
  }
  if (!VELTO_POST(eachOnce(agents), "each agent once")) throw UnexpectedFailure();
  return agents;
}

JSONValue DesktopAPI::wake(std::string_view agent, std::string_view why) const {
  // The limits count characters, and both texts must hold at least one; a refused text throws
  // before the agent is called.
  if (!VELTO_PRE(reading::hasCharacters(agent, 1, kLongestAgent),
                 "an agent is named by its id or @slug") ||
      !VELTO_PRE(reading::hasCharacters(why, 1, kLongestReason), "a wake says why")) {
    throw UnexpectedFailure();
  }
  return tools.call<JSONValue>(Tool("velto_agent_wake"),
                               JSONValue(JSONValue::Object{{"agent", agent}, {"why", why}}),
                               kTimeout);
}

std::vector<SourceCoverage> DesktopAPI::coverage() const {
  const JSONValue answer = tools.call<JSONValue>(Tool("velto_coverage"), NoInput{}, kTimeout);
  const std::vector<SourceCoverage> rows =
      reading::records(answer["sources"], home_reading::kListBound, &SourceCoverage::read);
  bool named = true;
  // One row with an empty source or a negative count turns this false for good, and then the whole
  // call throws instead of returning the other rows. Repeated sources are not merged.
  for (const SourceCoverage& row : rows) named = named && !row.source.empty() && row.originals >= 0;
  if (!VELTO_POST(named, "each row names its source")) throw UnexpectedFailure();
  return rows;
}

}  // namespace velto
