/*
 * Drives AgentsAPI against a fake Core server. A test registers a canned answer for a tool, makes
 * the call, then compares the JSON body sent, the value read or the failure thrown. Arguments that
 * break a precondition must be refused before a request goes out, and answers of the wrong shape
 * must surface as the unreadable failure naming the tool. Several tests end by expecting no
 * recorded contract violations, so a bad answer from the server must not count as one.
 */
#include "client/agents/agents_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/agents/agent_activity.h"
#include "client/agents/agent_card.h"
#include "client/agents/agent_detail.h"
#include "client/agents/agent_fleet.h"
#include "client/agents/agent_key.h"
#include "client/agents/agent_kind.h"
#include "client/agents/agent_list.h"
#include "client/agents/agent_run_page.h"
#include "client/agents/assistant_settings.h"
#include "client/agents/machine.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::Throws;

constexpr const char* kFile = "VeltoClient/agents_api.cpp";
constexpr const char* kAgentUUID = "0f8fad5b-d9cb-469f-a165-70867728950e";

using testing::AgentsAPITest;


// An answer of the stream tool with the events `ids` (an empty id included as given).
std::string eventsAnswer(const std::vector<std::string>& ids, const std::string& more = "") {
  // Each event carries at, what and outcome because an event with an id alone makes the whole
  // answer unreadable.
  std::string json = R"({"events":[)";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) json += ",";
    json += R"({"id":")" + ids[i] + R"(","at":"t","what":"w","outcome":"o"})";
  }
  // The text in more follows the closing bracket directly, so it must bring its own leading comma,
  // as in ,"cursor":"c1".
  return json + "]" + more + "}";
}

std::vector<std::string> eventIDs(const std::vector<AgentActivity>& events) {
  std::vector<std::string> ids;
  for (const AgentActivity& event : events) ids.push_back(event.id);
  return ids;
}

// The answers are registered first and kept small, because the request is what counts here. An
// optional argument that is not given leaves no key behind: runs() without a cursor sends only
// agent and limit. References go out as written, so @Scout keeps its capital and its @.
TEST_F(AgentsAPITest, SendsEachReadsInput) {
  answer("velto_agent_list", R"({"agents":[]})");
  answer("velto_agent_show", R"({"agent":{"id":"a1","slug":"scout"}})");
  answer("velto_run_list", R"({"runs":[]})");
  answer("velto_machine_list", "{}");
  answer("velto_stream_list", R"({"events":[]})");
  answer("velto_card_list", R"({"cards":[]})");
  answer("velto_keys", R"({"keys":[]})");
  answer("velto_conversation_settings", R"({"settings":{}})");
  // Several cases sit on the edge of the accepted range: pages of 1 and 100, and a wait of 15000
  // ms.
  const testing::SendCase cases[] = {
      {"list", [&] { (void)api.list(); }, "velto_agent_list", "{}"},
      {"list standing", [&] { (void)api.list(AgentKind::standing); }, "velto_agent_list",
       R"({"kind":"standing"})"},
      {"agent", [&] { (void)api.agent("@Scout"); }, "velto_agent_show", R"({"agent":"@Scout"})"},
      {"runs", [&] { (void)api.runs("@scout", std::nullopt, 10); }, "velto_run_list",
       R"({"agent":"@scout","limit":10})"},
      {"runs after a cursor", [&] { (void)api.runs("a1", "c 2", 100); }, "velto_run_list",
       R"({"agent":"a1","cursor":"c 2","limit":100})"},
      {"machines", [&] { (void)api.machines(); }, "velto_machine_list", "{}"},
      {"machines with models", [&] { (void)api.machines({.refreshModels = true}); }, "velto_machine_list",
       R"({"refreshModels":true})"},
      {"activity", [&] { (void)api.activity("0F8FAD5B-D9CB-469F-A165-70867728950E", 1); },
       "velto_stream_list", R"({"agentId":"0F8FAD5B-D9CB-469F-A165-70867728950E","limit":1})"},
      {"recent runs", [&] { (void)api.recentRuns(20); }, "velto_stream_list",
       R"({"kind":"run","limit":20})"},
      {"follow runs", [&] { (void)api.followRuns("cur", 15000); }, "velto_stream_list",
       R"({"after":"cur","kind":"run","waitMs":15000})"},
      {"waiting", [&] { (void)api.waiting(); }, "velto_card_list", R"({"limit":100,"state":"waiting"})"},
      {"keys", [&] { (void)api.keys(); }, "velto_keys", "{}"},
      {"assistant settings", [&] { (void)api.assistantSettings(); }, "velto_conversation_settings",
       "{}"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each case breaks one argument and keeps the others valid, so the expected message points to that
// one check. With the edges sent in the test above, 0 and 101 fix the page range at 1 to 100. The
// name scout is fine for agent() but not for activity(), which wants an id in UUID form.
TEST_F(AgentsAPITest, RefusesBrokenReadPreconditionsWithoutSending) {
  const testing::RefusedCase cases[] = {
      {"agent with a space", [&] { (void)api.agent("my agent"); }, "an agent is named by its id or @slug"},
      {"agent empty", [&] { (void)api.agent(""); }, "an agent is named by its id or @slug"},
      {"agent of 201", [&] { (void)api.agent(std::string(201, 'a')); }, "an agent is named by its id or @slug"},
      {"runs of no agent", [&] { (void)api.runs("", std::nullopt, 1); }, "an agent is named by its id or @slug"},
      {"runs limit 0", [&] { (void)api.runs("a1", std::nullopt, 0); }, "a page of 1 to 100"},
      {"runs limit 101", [&] { (void)api.runs("a1", std::nullopt, 101); }, "a page of 1 to 100"},
      {"activity of a name", [&] { (void)api.activity("scout", 10); }, "an agent is named by Core's id"},
      {"activity limit 101", [&] { (void)api.activity(kAgentUUID, 101); }, "a page of 1 to 100"},
      {"recent runs limit 0", [&] { (void)api.recentRuns(0); }, "a page of 1 to 100"},
      {"follow an empty cursor", [&] { (void)api.followRuns("", 0); }, "a cursor the stream gave"},
      {"follow a cursor of 1001", [&] { (void)api.followRuns(std::string(1001, 'c'), 0); },
       "a cursor the stream gave"},
      {"follow waiting 15001", [&] { (void)api.followRuns("c", 15001); }, "a wait of at most 15 seconds"},
      {"follow waiting -1", [&] { (void)api.followRuns("c", -1); }, "a wait of at most 15 seconds"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

// Ids are compared with their letter case, so a and A are two agents. A repeated id spoils the
// whole list instead of costing one entry, even when the kinds differ, and so does an entry
// without a name.
TEST_F(AgentsAPITest, ListRefusesAnAgentListedTwice) {
  // The replies are handed out in this order, one per call, so the three list() calls below must
  // stay in step with them.
  core.on("POST", testing::toolPath("velto_agent_list"),
          FakeCoreServer::inTurn(
              {Reply::json(R"({"agents":[{"id":"a","kind":"standing","name":"A"},{"id":"A","kind":"standing","name":"B"}]})"),
               Reply::json(R"({"agents":[{"id":"a","kind":"standing","name":"A"},{"id":"a","kind":"harness","name":"B"}]})"),
               Reply::json(R"({"agents":[{"id":"a","kind":"standing"}]})")}));
  EXPECT_THAT(api.list().agents, SizeIs(2));
  EXPECT_THAT([&] { (void)api.list(); }, testing::throwsUnreadable("velto_agent_list"));
  EXPECT_THAT([&] { (void)api.list(); }, testing::throwsUnreadable("velto_agent_list"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The answer must describe the agent asked for, by slug or id, ignoring letter case and one
// leading @. In @@scout a second @ remains, so it does not equal scout. A reference in UUID form
// is matched against the id alone, so an agent whose slug merely spells that UUID is refused.
TEST_F(AgentsAPITest, AgentMustBeTheOneAskedFor) {
  const struct {
    const char* reference;
    const char* agent;
    bool accepted;
  } cases[] = {
      {"@Scout", R"({"id":"a1","slug":"scout"})", true},
      {"scout", R"({"id":"a1","slug":"Scout"})", true},
      {"@a1", R"({"id":"A1","slug":"other"})", true},
      {"@@scout", R"({"id":"a1","slug":"scout"})", false},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})", true},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E",
       R"({"id":"a1","slug":"0f8fad5b-d9cb-469f-a165-70867728950e"})", false},
      {"scout", R"({"slug":7})", false},
      {"scout", R"("scout")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + " " + c.agent);
    answer("velto_agent_show", std::string(R"({"agent":)") + c.agent + "}");
    if (c.accepted) {
      EXPECT_NO_THROW((void)api.agent(c.reference));
    } else {
      EXPECT_THAT([&] { (void)api.agent(c.reference); }, testing::throwsUnreadable("velto_agent_show"));
    }
  }
  answer("velto_agent_show", R"({"rules":[]})");
  EXPECT_THAT([&] { (void)api.agent("scout"); }, testing::throwsUnreadable("velto_agent_show"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The server may send more than was asked for. Of r0 to r11 the first ten are kept, so the last is
// r9, and the cursor is passed on as sent.
TEST_F(AgentsAPITest, RunsAreCutToThePage) {
  std::string runs;
  for (int i = 0; i < 12; ++i) runs += std::string(i ? "," : "") + R"({"id":"r)" + std::to_string(i) + "\"}";
  answer("velto_run_list", R"({"runs":[)" + runs + R"(],"nextCursor":"n1"})");
  const AgentRunPage page = api.runs("a1", std::nullopt, 10);
  ASSERT_THAT(page.runs, SizeIs(10));
  EXPECT_EQ(page.runs.back().id, "r9");
  EXPECT_EQ(page.next, "n1");
}

// Entries come from both machines and devices, and device ids are compared without letter case, so
// AB and ab are one machine. The entry from machines wins. A machine with no device id is not
// skipped but makes the answer unreadable.
TEST_F(AgentsAPITest, MachinesListEachMachineOnce) {
  answer("velto_machine_list",
         R"({"machines":[{"deviceId":"AB","name":"Studio"}],"devices":[{"deviceId":"ab","name":"Other"}]})");
  const AgentFleet fleet = api.machines();
  EXPECT_THAT(fleet.allMachines(), ElementsAre(Field(&Machine::name, std::optional<std::string>("Studio"))));
  answer("velto_machine_list", R"({"machines":[{"name":"Studio"}]})");
  EXPECT_THAT([&] { (void)api.machines(); }, testing::throwsUnreadable("velto_machine_list"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A JSON array of 20,000 elements, element(i) for each.
std::string manyOf(const std::function<std::string(int)>& element) {
  std::string json = "[";
  // 20,000 is twice the number of entries kept, so a list that is not cut shows in its size.
  for (int i = 0; i < 20'000; ++i) json += (i ? "," : "") + element(i);
  return json + "]";
}

std::string quoted(const std::string& prefix, int i) { return "\"" + prefix + std::to_string(i) + "\""; }

// Each long list, at whatever depth, is cut to its first 10,000 entries while the rest of the
// answer still reads.
TEST_F(AgentsAPITest, LongListsOfAnAgentAndAComputerAreCutToTheHouseBound) {
  const auto runs = manyOf([](int i) { return R"({"id":)" + quoted("r", i) + "}"; });
  answer("velto_agent_show",
         R"({"agent":{"id":"a1","slug":"scout","recentCycles":)" + runs +
             R"(,"standingWords":{"owner":)" + manyOf([](int i) { return quoted("rule ", i); }) +
             R"(,"agents":)" + manyOf([](int i) { return quoted("note ", i); }) +
             R"(},"state":{"heads":)" + manyOf([](int i) { return R"({"name":)" + quoted("h", i) + "}"; }) +
             R"(},"caps":)" +
             manyOf([](int i) {
               // Only the first cap carries operations. Giving 20,000 to each of the 20,000 caps
               // would make 400 million elements, and cards.front() needs just the one list.
               return R"({"capId":)" + quoted("c", i) + (i == 0 ? R"(,"operations":)" + manyOf([](int j) {
                                                                   return quoted("op", j);
                                                                 })
                                                              : std::string()) +
                      "}";
             }) +
             R"(,"managed":{"state":"active","readiness":{"waiting":)" + manyOf([](int i) { return quoted("w", i); }) +
             R"(},"savedRequests":)" + manyOf([](int i) { return quoted("s", i); }) +
             R"(,"events":)" + manyOf([](int i) { return quoted("e", i); }) + "}}}");
  const AgentDetail detail = api.agent("scout");
  EXPECT_EQ(onlyBody("velto_agent_show"), R"({"agent":"scout"})");
  const auto managed = detail.managed();
  ASSERT_TRUE(managed.has_value());
  const auto cards = detail.capCards();
  ASSERT_FALSE(cards.empty());
  const struct {
    const char* list;
    std::size_t size;
  } agentLists[] = {
      {"recent runs", detail.recentRuns().size()},
      {"owner rules", detail.ownerRules().size()},
      {"notes", detail.agentNotes().size()},
      {"memory heads", detail.memoryHeads().size()},
      {"cap cards", cards.size()},
      {"operation words", cards.front().operations.size()},
      {"waits", managed->waiting.size()},
      {"saved requests", managed->savedRequests.size()},
      {"trigger events", managed->events.size()},
  };
  for (const auto& list : agentLists) EXPECT_EQ(list.size, 10'000u) << list.list;
  // The size alone would not show which end was cut. Indexes 0 to 9999 remain, so the last run is
  // r9999.
  EXPECT_EQ(detail.recentRuns().back().id, "r9999");

  core.clearRequests();
  answer("velto_machine_list",
         R"({"machines":[{"deviceId":"d1","runs":)" + runs +
             R"(,"clis":)" + manyOf([](int i) { return R"({"name":)" + quoted("tool", i) + "}"; }) +
             R"(,"work":{"agentsOff":)" + manyOf([](int i) { return quoted("@agent", i); }) + "}}]}");
  const AgentFleet fleet = api.machines();
  EXPECT_EQ(onlyBody("velto_machine_list"), "{}");
  // Kept in a local because machine refers to an element inside it until the end of the test.
  const std::vector<Machine> machines = fleet.allMachines();
  ASSERT_EQ(machines.size(), 1u);
  const Machine& machine = machines.front();
  EXPECT_EQ(machine.liveRuns().size(), 10'000u);
  ASSERT_TRUE(machine.clis && machine.work && machine.work->agentsOff);
  EXPECT_EQ(machine.clis->size(), 10'000u);
  EXPECT_EQ(machine.work->agentsOff->size(), 10'000u);
  // A switched-off agent past the bound is never read, so it runs here.
  EXPECT_FALSE(machine.work->runs("@agent9999"));
  EXPECT_TRUE(machine.work->runs("@agent10000"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Events with an empty id are skipped before the list is cut to the limit. From e1, an empty id,
// e2 and e3 with a limit of 2, activity() gives e1 and e2; cutting first would leave only e1.
TEST_F(AgentsAPITest, ActivityAndRunEventsKeepEventsWithAnId) {
  answer("velto_stream_list", eventsAnswer({"e1", "", "e2", "e3"}));
  EXPECT_EQ(eventIDs(api.activity(kAgentUUID, 2)), (std::vector<std::string>{"e1", "e2"}));
  EXPECT_EQ(eventIDs(api.recentRuns(5).events), (std::vector<std::string>{"e1", "e2", "e3"}));
  EXPECT_EQ(eventIDs(api.followRuns("c0", 0).events), (std::vector<std::string>{"e1", "e2", "e3"}));

  // When an answer gives both places to continue from, recentRuns() takes latest and followRuns()
  // takes cursor. Either is used when it stands alone. With neither, followRuns() returns the
  // cursor it was called with, here sent, so the caller keeps its place, and recentRuns() returns
  // none.
  const struct {
    std::string more;
    std::optional<std::string> recentLatest;
    std::string followLatest;
  } cases[] = {
      {R"(,"cursor":"c1")", "c1", "c1"},
      {R"(,"latest":"l1")", "l1", "l1"},
      {R"(,"cursor":"c1","latest":"l1")", "l1", "c1"},
      {"", std::nullopt, "sent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.more);
    answer("velto_stream_list", eventsAnswer({}, c.more));
    EXPECT_EQ(api.recentRuns(1), (AgentRunEvents{{}, c.recentLatest}));
    EXPECT_EQ(api.followRuns("sent", 15000), (AgentRunEvents{{}, c.followLatest}));
  }
  // Unlike an empty id, missing fields are not skipped over: this one event spoils the whole
  // answer.
  answer("velto_stream_list", R"({"events":[{"id":"e1"}]})");
  EXPECT_THAT([&] { (void)api.recentRuns(1); }, testing::throwsUnreadable("velto_stream_list"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A card is kept when it has an id, names an agent and is the first with that id. So c2 falls out
// for lack of an agent, the third for its empty id and the second c1 as a repeat, while c3 stays
// although its agent has only a slug.
TEST_F(AgentsAPITest, WaitingKeepsAgentsCardsOnce) {
  answer("velto_card_list",
         R"({"cards":[{"id":"c1","agent":{"id":"a1"}},{"id":"c2"},{"id":"","agent":{}},)"
         R"({"id":"c1","agent":{"id":"a2"},"title":"again"},{"id":"c3","agent":{"slug":"scout"}}]})");
  const auto cards = api.waiting();
  EXPECT_THAT(cards, ElementsAre(Field(&AgentCard::id, "c1"), Field(&AgentCard::id, "c3")));
  // The repeated c1 has a title, so an absent title proves that the first of the two was kept.
  EXPECT_EQ(cards[0].title, std::nullopt);
  answer("velto_card_list", R"({"cards":null})");
  EXPECT_THAT([&] { (void)api.waiting(); }, testing::throwsUnreadable("velto_card_list"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Handles are compared with their letter case, so k1 and K1 are two keys. Unlike a repeated agent
// id in list(), a repeated handle is dropped and its first entry stays.
TEST_F(AgentsAPITest, KeysKeepEachHandleOnce) {
  answer("velto_keys", R"({"keys":[{"handle":"k1","name":"first"},{"handle":"K1"},{"handle":"k1","name":"again"}],"other":1})");
  const auto keys = api.keys();
  EXPECT_THAT(keys, ElementsAre(Field(&AgentKey::handle, "k1"), Field(&AgentKey::handle, "K1")));
  EXPECT_EQ(keys[0].name, "first");
  answer("velto_keys", R"({"keys":[{"name":"x"}]})");
  EXPECT_THAT([&] { (void)api.keys(); }, testing::throwsUnreadable("velto_keys"));
}

TEST_F(AgentsAPITest, AssistantSettingsReadsTheSettings) {
  answer("velto_conversation_settings", R"({"settings":{"mode":"take_on","deviceId":"d1"}})");
  EXPECT_EQ(api.assistantSettings(), (AssistantSettings{.mode = "take_on", .deviceId = "d1"}));
  // The same mode outside a settings object is refused, so the top level is no substitute for it.
  answer("velto_conversation_settings", R"({"mode":"take_on"})");
  EXPECT_THAT([&] { (void)api.assistantSettings(); }, testing::throwsUnreadable("velto_conversation_settings"));
}

// A failure the server reports keeps its own meaning: it arrives as notFound, not as the
// unreadable failure used for malformed answers.
TEST_F(AgentsAPITest, ServerFailuresPassThrough) {
  core.on("POST", testing::toolPath("velto_agent_list"),
          Reply::json(R"({"error":{"code":"not_found","message":"No such agent."}})", 404));
  EXPECT_THAT([&] { (void)api.list(); }, Throws<VeltoError>(Field(&VeltoError::code, VeltoError::Code::notFound)));
}

}  // namespace
}  // namespace velto
