// The fleet reads of AgentsAPI.
#include "client/agents/agents_api.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/agent_activity.h"
#include "client/agents/agent_card.h"
#include "client/agents/agent_detail.h"
#include "client/agents/agent_fleet.h"
#include "client/agents/agent_key.h"
#include "client/agents/agent_kind.h"
#include "client/agents/agent_list.h"
#include "client/agents/agent_run_page.h"
#include "client/agents/agent_summary.h"
#include "client/agents/assistant_settings.h"
#include "client/agents/internal/agent_reading.h"
#include "client/agents/machine.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/no_input.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// In seconds. It is longer than maxWaitMs (15 seconds), so a followRuns call that uses its whole
// wait still has time to be answered.
constexpr double kTimeout = 30;

struct ListInput {
  std::optional<std::string> kind;
};
VELTO_STORED_FIELDS(ListInput, kind)

struct ShowInput {
  std::string agent;
};
VELTO_STORED_FIELDS(ShowInput, agent)

struct RunListInput {
  std::string agent;
  std::optional<std::string> cursor;
  // 0 is outside the range isPage accepts, so it is only a placeholder: runs passes the checked
  // limit in its place.
  std::int64_t limit = 0;
};
VELTO_STORED_FIELDS(RunListInput, agent, cursor, limit)

struct MachineListInput {
  std::optional<bool> refreshModels;
};
VELTO_STORED_FIELDS(MachineListInput, refreshModels)

struct ActivityInput {
  std::string agentId;
  std::int64_t limit = 0;
};
VELTO_STORED_FIELDS(ActivityInput, agentId, limit)

struct RecentRunsInput {
  std::string kind = "run";
  std::int64_t limit = 0;
};
VELTO_STORED_FIELDS(RecentRunsInput, kind, limit)

struct FollowRunsInput {
  std::string kind = "run";
  std::string after;
  std::int64_t waitMs = 0;
};
VELTO_STORED_FIELDS(FollowRunsInput, kind, after, waitMs)

struct CardListInput {
  // waiting sends this struct with its defaults untouched, so these two values are its whole
  // request.
  std::string state = "waiting";
  std::int64_t limit = 100;
};
VELTO_STORED_FIELDS(CardListInput, state, limit)

bool isPage(std::int64_t limit) { return limit >= 1 && limit <= AgentsAPI::maxPage; }

// Whether `detail` describes the agent `reference` names.
bool describes(const AgentDetail& detail, const std::string& reference) {
  const std::string lowered = text::lowercased(reference);
  const auto id = detail.id();
  const auto loweredID = id ? std::optional(text::lowercased(*id)) : std::nullopt;
  // A UUID is matched against the id alone, so a slug spelled like that UUID does not count. A
  // detail without an id compares unequal here.
  if (isUUIDString(reference)) return loweredID == lowered;
  // Drops one "@" at most: "@Scout" becomes "scout", but "@@scout" becomes "@scout". The view
  // points into `lowered`, which must outlive it.
  const std::string_view handle =
      std::string_view(lowered).substr(lowered.starts_with('@') ? 1 : 0);
  const auto slug = detail.slug();
  if (slug && text::lowercased(*slug) == handle) return true;
  // Reached also when there is a slug that differs, so a handle that is really an id still
  // matches.
  return loweredID == handle;
}

// The events of `page` with an id, in order; at most `limit` when given.
std::vector<AgentActivity> eventsWithID(ActivityPage page, std::optional<std::int64_t> limit) {
  std::vector<AgentActivity> events = std::move(page.events);
  // Events without an id go before the cut, so they take no place in the limit: 10 events, 2 of
  // them without an id, and a limit of 9 leave 8.
  std::erase_if(events, [](const AgentActivity& event) { return event.id.empty(); });
  // The cast needs a limit that is not negative, since a negative one would turn into a huge size;
  // the callers that pass one have checked it with isPage.
  if (limit && events.size() > static_cast<std::size_t>(*limit)) events.resize(*limit);
  return events;
}

}  // namespace

AgentList AgentsAPI::list(std::optional<AgentKind> kind) const {
  ListInput input;
  if (kind) input.kind = std::string(rawValue(*kind));
  AgentList answer = tools.call<AgentList>("velto_agent_list", input, kTimeout);
  // The views point into the ids held by `answer`, so its agents must not be changed while the set
  // is in use.
  std::set<std::string_view> ids;
  const bool once = std::all_of(answer.agents.begin(), answer.agents.end(),
                                [&](const AgentSummary& agent) { return ids.insert(agent.id).second; });
  // A repeated id rejects the whole list, unlike waiting and keys, which drop the repeats and keep
  // the first.
  if (!once) throw VeltoError::unreadable("velto_agent_list");
  return answer;
}

AgentDetail AgentsAPI::agent(const std::string& reference) const {
  VELTO_REQUIRE(isRef(reference), "an agent is named by its id or @slug");
  AgentDetail detail = tools.call<AgentDetail>("velto_agent_show", ShowInput{reference}, kTimeout);
  // An answer about another agent is refused here, so the caller cannot take its detail for the
  // one it named.
  const bool asked = describes(detail, reference);
  if (!asked) throw VeltoError::unreadable("velto_agent_show");
  return detail;
}

AgentRunPage AgentsAPI::runs(const std::string& agent, const std::optional<std::string>& cursor,
                             std::int64_t limit) const {
  VELTO_REQUIRE(isRef(agent), "an agent is named by its id or @slug");
  VELTO_REQUIRE(isPage(limit), "a page of 1 to 100");
  AgentRunPage page =
      tools.call<AgentRunPage>("velto_run_list", RunListInput{agent, cursor, limit}, kTimeout);
  // Holds the page to the limit even when the answer brings more runs; the cast is sound because
  // isPage has already required at least 1.
  if (page.runs.size() > static_cast<std::size_t>(limit)) page.runs.resize(limit);
  VELTO_POST(page.runs.size() <= static_cast<std::size_t>(limit), "at most the page asked for");
  return page;
}

AgentFleet AgentsAPI::machines(const AgentsMachinesRequest& request) const {
  const auto& refreshModels = request.refreshModels;
  MachineListInput input;
  if (refreshModels) input.refreshModels = true;
  AgentFleet fleet = tools.call<AgentFleet>("velto_machine_list", input, kTimeout);
  std::set<std::string> ids;
  const auto all = fleet.allMachines();
  VELTO_ENSURE(std::all_of(all.begin(), all.end(),
                           [&](const Machine& machine) {
                             // Two ids that differ only in letter case count as the same machine.
                             // The set owns its strings because each lower-cased id is a
                             // temporary.
                             return ids.insert(text::lowercased(machine.deviceId)).second;
                           }),
               "each machine is listed once");
  return fleet;
}

std::vector<AgentActivity> AgentsAPI::activity(const std::string& agentID, std::int64_t limit) const {
  VELTO_REQUIRE(isUUIDString(agentID), "an agent is named by Core's id");
  VELTO_REQUIRE(isPage(limit), "a page of 1 to 100");
  auto events = eventsWithID(
      tools.call<ActivityPage>("velto_stream_list", ActivityInput{agentID, limit}, kTimeout), limit);
  VELTO_POST(events.size() <= static_cast<std::size_t>(limit), "at most the page asked for");
  return events;
}

AgentRunEvents AgentsAPI::recentRuns(std::int64_t limit) const {
  VELTO_REQUIRE(isPage(limit), "a page of 1 to 100");
  ActivityPage page = tools.call<ActivityPage>("velto_stream_list", RecentRunsInput{"run", limit}, kTimeout);
  // Taken out before `page` is moved into eventsWithID below; reading it afterwards would read a
  // moved-from page. "latest" comes first here, and "cursor" only stands in for it.
  auto latest = page.latest ? std::move(page.latest) : std::move(page.cursor);
  AgentRunEvents events{eventsWithID(std::move(page), limit), std::move(latest)};
  VELTO_POST(events.events.size() <= static_cast<std::size_t>(limit), "at most the page asked for");
  return events;
}

AgentRunEvents AgentsAPI::followRuns(const std::string& after, std::int64_t waitMs) const {
  VELTO_REQUIRE(reading::hasCharacters(after, 1, 1000), "a cursor the stream gave");
  VELTO_REQUIRE(waitMs >= 0 && waitMs <= maxWaitMs, "a wait of at most 15 seconds");
  ActivityPage page =
      tools.call<ActivityPage>("velto_stream_list", FollowRunsInput{"run", after, waitMs}, kTimeout);
  // The reverse of recentRuns: "cursor" comes first when following. As there, it must be taken
  // before `page` is moved.
  std::optional<std::string> latest = page.cursor ? std::move(page.cursor) : std::move(page.latest);
  // No limit was sent, so none is applied; a cut would lose events, because the next call starts
  // from the returned position. With neither "cursor" nor "latest" in the answer, `after` comes
  // back and the follower keeps its place.
  return AgentRunEvents{eventsWithID(std::move(page), std::nullopt), latest.value_or(after)};
}

std::vector<AgentCard> AgentsAPI::waiting() const {
  std::vector<AgentCard> cards =
      tools.call<AgentCardList>("velto_card_list", CardListInput{}, kTimeout).cards;
  // Must run before the repeats are dropped: otherwise a card without an agent could be the first
  // with its id and push out a later usable card.
  std::erase_if(cards, [](const AgentCard& card) { return !card.agent || card.id.empty(); });
  agents_internal::keepEachOnce(cards, [](const AgentCard& card) { return card.id; });
  VELTO_POST(std::all_of(cards.begin(), cards.end(),
                         [](const AgentCard& card) { return card.agent.has_value(); }),
             "only agents' cards");
  return cards;
}

std::vector<AgentKey> AgentsAPI::keys() const {
  // No timeout is passed here, so the tool client's own default applies instead of kTimeout.
  std::vector<AgentKey> keys = tools.call<AgentKeyList>("velto_keys").keys;
  agents_internal::keepEachOnce(keys, [](const AgentKey& key) { return key.handle; });
  std::set<std::string_view> handles;
  // insert reports false for a handle already in the set, so all_of fails at the first repeat. The
  // views point into `keys`, which stays unchanged meanwhile.
  VELTO_POST(std::all_of(keys.begin(), keys.end(),
                         [&](const AgentKey& key) { return handles.insert(key.handle).second; }),
             "each key once");
  return keys;
}

AssistantSettings AgentsAPI::assistantSettings() const {
  // setAssistantSettings uses the same tool; sent without arguments, as here, the call only reads.
  return tools.call<AssistantSettingsAnswer>("velto_conversation_settings").settings;
}

// The API root's getter of this area, defined here so that the root includes no area.
AgentsAPI VeltoAPI::agents() const { return {tools}; }

}  // namespace velto
