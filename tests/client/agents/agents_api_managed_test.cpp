/*
 * Covers managed agents: changing their setup, listing the owners and candidate caps to choose
 * from, and reading or correcting their state files. Calls run against canned answers; the tests
 * compare the requests sent and then trace how loose JSON turns into typed values, with entries
 * dropped, trimmed, deduplicated or given a fallback name. An answer about a different agent or
 * state file than the one asked for must throw. The last test needs no API and decodes an agent's
 * detail straight from JSON.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "client/agents/agents_api.h"
#include "client/agents/agent_cap_card.h"
#include "client/agents/agent_detail.h"
#include "client/agents/agent_memory.h"
#include "client/agents/agent_owner.h"
#include "client/agents/managed_setup_change.h"
#include "client/core/stored_form.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/agents_api_managed.cpp";

using ManagedSetupTest = testing::AgentsAPITest;

// Sets finish because a change fresh from make() changes nothing and would be refused, as the
// empty change below shows. Tests that need another fault start from this and spoil one field.
ManagedSetupChange named(const std::string& agent, std::int64_t revision = 2) {
  ManagedSetupChange change = ManagedSetupChange::make(agent, revision);
  change.finish = true;
  return change;
}

TEST_F(ManagedSetupTest, SendsTheChangeAndAcceptsTheAgentAsked) {
  // The agent asked for is matched by id or by slug, both without regard to case: @SCOUT fits the
  // slug @scout, and a1 fits the id A1.
  answer("velto_agent_setup", R"({"agent":{"id":"A1","slug":"@scout"},"setup":{"revision":3},"replayed":true})");
  const testing::SendCase cases[] = {
      {"by its slug", [&] { (void)api.setup(named("@SCOUT")); }, "velto_agent_setup",
       R"({"agent":"@SCOUT","expectedRevision":2,"finish":true})"},
      {"by its id", [&] { (void)api.setup(named("a1", 7)); }, "velto_agent_setup",
       R"({"agent":"a1","expectedRevision":7,"finish":true})"},
  };
  expectSends(cases);
  const ManagedAnswer answered = api.setup(named("@scout"));
  EXPECT_EQ(answered.revision(), 3);
  EXPECT_TRUE(answered.replayed);
  // Neither a2 nor other matches @scout, so the answer is rejected. The next answer gives the
  // agent as a plain string instead of an object, which throws even though the text equals the id
  // asked for.
  answer("velto_agent_setup", R"({"agent":{"id":"a2","slug":"other"}})");
  EXPECT_THAT([&] { (void)api.setup(named("@scout")); }, testing::throwsUnreadable("velto_agent_setup"));
  answer("velto_agent_setup", R"({"agent":"a1"})");
  EXPECT_THAT([&] { (void)api.setup(named("a1")); }, testing::throwsUnreadable("velto_agent_setup"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ManagedSetupTest, RefusesASetupBeforeSending) {
  ManagedSetupChange zero = named("a1");
  zero.expectedRevision = 0;
  ManagedSetupChange unnamed = named("a1");
  unnamed.agent = "";
  const testing::RefusedCase cases[] = {
      {"revision 0", [&] { (void)api.setup(zero); }, "a named agent, at the revision seen"},
      {"no agent", [&] { (void)api.setup(unnamed); }, "a named agent, at the revision seen"},
  };
  expectRefusedBeforeSending(cases, kFile);
  // This refusal comes from the change's own source file rather than from the API's, hence a table
  // of its own with another expected file.
  const testing::RefusedCase empty[] = {
      {"an empty change", [&] { (void)api.setup(ManagedSetupChange::make("a1", 1)); }, "a setup change changes something"},
  };
  expectRefusedBeforeSending(empty, "VeltoClient/managed_setup_change.cpp");
}

TEST_F(ManagedSetupTest, ReadsTheOwnersOfTheStatus) {
  // Of seven entries three survive. The second b is dropped in favour of the first, as are an id
  // of 65 characters, the bare string and the numeric id. The personal entry becomes Just you and
  // counts as an admin although its role is member. Entry c has no name and gets A company; the
  // name Cee in org doesn't replace it.
  answer("velto_status", R"({"orgs":[
      {"id":"b","name":" Beta ","role":"member"}, {"id":"p","kind":"personal","role":"member"},
      {"id":"b","name":"again"}, {"id":")" + std::string(65, 'x') + R"("}, {"id":"c","role":"admin"}, "d",
      {"id":5}], "org":{"id":"c","name":"Cee"}})");
  const AgentOwners owners = api.owners();
  EXPECT_EQ(onlyBody("velto_status"), "{}");
  EXPECT_THAT(owners.owners, ElementsAre(AgentOwner{"b", "Beta", false, false}, AgentOwner{"p", "Just you", true, true},
                                         AgentOwner{"c", "A company", false, true}));
  EXPECT_EQ(owners.current, "c");
  // The current org o2 isn't in the list, so it is added at the end, with Your org as its name
  // because the answer gives none.
  answer("velto_status", R"({"orgs":[{"id":"p","kind":"personal"}],"org":{"id":"o2","admin":true}})");
  EXPECT_THAT(api.owners().owners, ElementsAre(AgentOwner{"p", "Just you", true, true},
                                               AgentOwner{"o2", "Your org", false, true}));
  // With no usable id in orgs or org there is no owner to offer, so the call throws instead of
  // returning an empty list.
  for (const char* json : {R"({})", R"({"orgs":[{"id":""}],"org":{"name":"x"}})"}) {
    answer("velto_status", json);
    EXPECT_THAT([&] { (void)api.owners(); }, testing::throwsUnreadable("velto_status"));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ManagedSetupTest, LongOwnerAndCapListsAreCutToTheHouseBound) {
  // Builds a JSON array of 20,000 elements, twice the bound, with a comma before each element but
  // the first.
  const auto manyOf = [](const std::function<std::string(int)>& element) {
    std::string json = "[";
    for (int i = 0; i < 20'000; ++i) json += (i ? "," : "") + element(i);
    return json + "]";
  };
  answer("velto_status", R"({"orgs":)" + manyOf([](int i) { return R"({"id":"o)" + std::to_string(i) + R"("})"; }) + "}");
  const AgentOwners owners = api.owners();
  EXPECT_EQ(onlyBody("velto_status"), "{}");
  ASSERT_EQ(owners.owners.size(), 10'000u);
  // Ids start at o0, so o9999 in last place shows that the first 10,000 were kept in order. Too
  // long a list is cut, not rejected.
  EXPECT_EQ(owners.owners.back().id, "o9999");
  // Drops the status request, so that the body check below concerns the caps request alone.
  core.clearRequests();
  answer("velto_caps", R"({"caps":)" + manyOf([](int i) { return R"({"capId":"c)" + std::to_string(i) + R"("})"; }) + "}");
  const std::vector<CandidateCap> caps = api.candidateCaps(std::nullopt);
  EXPECT_EQ(onlyBody("velto_caps"), "{}");
  ASSERT_EQ(caps.size(), 10'000u);
  EXPECT_EQ(caps.back().capID, "c9999");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ManagedSetupTest, ReadsCandidateCapsInTheOrgAsked) {
  // A blank title falls back to the cap's id, so c1 is named c1 and not h. With no title at all
  // the trimmed handle is used, giving Two. A null space counts as none, while c3 has a real one
  // and is left out, as are the repeated c1, the entry without an id and the bare string.
  answer("velto_caps", R"({"caps":[
      {"capId":" c1 ","title":"  ","handle":"h","from":" Gmail ","operations":["read"]},
      {"capId":"c2","handle":"  Two  ","space":null}, {"capId":"c3","space":"s1"}, {"capId":"c1","title":"again"},
      {"title":"no id"}, "c4"]})");
  const auto caps = api.candidateCaps("org-1");
  // The org travels in a header. Without an org the header must be absent rather than empty, which
  // is checked below.
  EXPECT_EQ(core.lastRequest().header("x-velto-org"), "org-1");
  EXPECT_THAT(caps, ElementsAre(CandidateCap{"c1", "c1", "Gmail", {{"read", std::nullopt, false}}},
                                CandidateCap{"c2", "Two", std::nullopt, {}}));
  core.clearRequests();
  (void)api.candidateCaps(std::nullopt);
  EXPECT_EQ(onlyBody("velto_caps"), "{}");
  EXPECT_EQ(core.lastRequest().header("x-velto-org"), std::nullopt);
  answer("velto_caps", R"({"cards":[]})");
  EXPECT_THAT([&] { (void)api.candidateCaps(std::nullopt); }, testing::throwsUnreadable("velto_caps"));
  const testing::RefusedCase cases[] = {
      {"an empty org", [&] { (void)api.candidateCaps(""); }, "an org by its id"},
      {"a long org", [&] { (void)api.candidateCaps(std::string(65, 'o')); }, "an org by its id"},
  };
  core.clearRequests();
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(ManagedSetupTest, SendsStateReadsAndCorrections) {
  answer("velto_agent_state", R"({"text":"t","revision":4})");
  // The longest text that passes. The refused one adds é, which is one character but two bytes in
  // UTF-8.
  const std::string megabyte(1'000'000, 'm');
  // Version 0 is a valid base for a correction, unlike in setup(), where revision 0 is refused;
  // here the refusals start at -1.
  const testing::SendCase cases[] = {
      {"a read", [&] { (void)api.memory("@scout", "knowledge.md"); }, "velto_agent_state",
       R"({"agent":"@scout","name":"knowledge.md"})"},
      {"a correction", [&] { (void)api.correctMemory("a1", "k", "new", 0); }, "velto_agent_state",
       R"({"agent":"a1","expectedRevision":0,"name":"k","text":"new"})"},
      {"a megabyte", [&] { (void)api.correctMemory("a1", "k", megabyte, 3); }, "velto_agent_state",
       R"({"agent":"a1","expectedRevision":3,"name":"k","text":")" + megabyte + R"("})"},
  };
  expectSends(cases);
  core.clearRequests();
  const testing::RefusedCase refused[] = {
      {"a spaced agent", [&] { (void)api.memory("a 1", "k"); }, "an agent is named by its id or @slug"},
      {"an upper-case name", [&] { (void)api.memory("a1", "Knowledge.md"); }, "a state's name"},
      {"a digit first", [&] { (void)api.memory("a1", "1notes"); }, "a state's name"},
      {"82 characters", [&] { (void)api.memory("a1", std::string(82, 'n')); }, "a state's name"},
      {"a correction's name", [&] { (void)api.correctMemory("a1", "", "t", 0); }, "a state's name"},
      {"no text", [&] { (void)api.correctMemory("a1", "k", "", 0); }, "a correction over the version read"},
      {"a byte too many", [&] { (void)api.correctMemory("a1", "k", megabyte + "é", 0); },
       "a correction over the version read"},
      {"version -1", [&] { (void)api.correctMemory("a1", "k", "t", -1); }, "a correction over the version read"},
  };
  expectRefusedBeforeSending(refused, kFile);
  // A state name starts with a lower-case letter and has 1 to 81 characters: one letter and 80
  // dots pass, while 82 letters are refused above. Dots are allowed after the first character.
  EXPECT_TRUE(AgentsAPI::isStateName("a"));
  EXPECT_TRUE(AgentsAPI::isStateName("n" + std::string(80, '.')));
}

TEST_F(ManagedSetupTest, ReadsTheStateFileAskedFor) {
  // A text that is a string beats value, and a text of another type gives way to it. The version
  // key counts just when revision is absent: a revision that is null or a string hides version 3
  // and gives no number. Without a usable text, a null or absent value reads as empty, but the
  // number 7 gives no text at all, so unreadable content isn't mistaken for an empty file. A name
  // that isn't a string is ignored rather than treated as another file.
  const struct {
    const char* json;
    AgentMemoryRead read;
  } cases[] = {
      {R"({"text":"t","value":"v","version":2})", {"notes.md", "t", 2}},
      {R"({"name":"notes.md","value":null})", {"notes.md", "", std::nullopt}},
      {R"({"text":5,"value":"v","revision":null,"version":3})", {"notes.md", "v", std::nullopt}},
      {R"({"value":7,"revision":"3","version":3})", {"notes.md", std::nullopt, std::nullopt}},
      {R"({"name":7,"revision":1.5})", {"notes.md", "", std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    answer("velto_agent_state", c.json);
    EXPECT_EQ(api.memory("a1", "notes.md"), c.read);
  }
  // An answer about another file is never shown, nor corrected, as the one asked for.
  answer("velto_agent_state", R"({"name":"knowledge.md","text":"other file","revision":9})");
  EXPECT_THAT([&] { (void)api.memory("a1", "notes.md"); }, testing::throwsUnreadable("velto_agent_state"));
  // Corrections check the name in the answer as well, so a reply about knowledge.md can't pass as
  // the result of correcting notes.md.
  EXPECT_THAT([&] { (void)api.correctMemory("a1", "notes.md", "t", 1); },
              testing::throwsUnreadable("velto_agent_state"));
}

AgentDetail detailOf(const std::string& json) { return StoredForm::decodeJSON<AgentDetail>(json); }

TEST(AgentDetailManaged, ReadsTheSetupFromTheDetail) {
  // This is a plain TEST without the shared fixture, so it sets up its own recorder before
  // decoding.
  ScopedContractRecorder contracts;
  // The managed and caps beside agent win over those inside it. The first knowledge.md has size 0
  // and is dropped, and the later one with size 5 doesn't bring it back. For notes.md the absent
  // sizeBytes lets size_bytes give 10, but the null updatedAt blocks updated_at. For plan.md the
  // string sizeBytes likewise blocks the valid size_bytes, so no size is known.
  const AgentDetail detail = detailOf(R"({"agent":{"managed":{"state":"ignored"},"caps":[{"capId":"ignored"}],
      "job":"  sort mail ","displayName":"  ","name":"Scout","state":{"heads":[
        {"name":" knowledge.md ","sizeBytes":0}, {"name":"notes.md","version":2,"size_bytes":10,
         "updatedAt":null,"updated_at":"2026-03-01T10:00:00Z"}, {"name":"knowledge.md","sizeBytes":5},
        {"name":"plan.md","sizeBytes":"5","size_bytes":5}, {"name":"  "}, "x"]}},
      "managed":{"state":"active"},"caps":[{"capId":"c1"}]})");
  EXPECT_EQ(detail.managed()->state, "active");
  ASSERT_EQ(detail.capCards().size(), 1u);
  EXPECT_EQ(detail.capCards()[0].capID, "c1");
  EXPECT_THAT(detail.memoryHeads(), ElementsAre(AgentMemoryHead{"notes.md", 2, std::nullopt, 10},
                                                AgentMemoryHead{"plan.md", std::nullopt, std::nullopt, std::nullopt}));
  // The job keeps its spaces, while a blank displayName gives no name and doesn't fall back to
  // Scout.
  EXPECT_EQ(detail.job(), "  sort mail ");
  EXPECT_EQ(detail.displayName(), std::nullopt);
  // With nothing beside agent, its own managed and caps are used, and a cap may give its key as
  // id. An absent displayName does fall back to the name, trimmed. A head without a size is kept,
  // unlike one whose size is 0.
  const AgentDetail fallback = detailOf(R"({"agent":{"managed":{"state":"disabled"},"caps":[{"id":"c2"}],
      "name":"  Scout  ","job":" ","state":{"heads":[{"name":"knowledge.md"}]}}})");
  EXPECT_TRUE(fallback.managed()->isDisabled());
  EXPECT_EQ(fallback.capCards()[0].capID, "c2");
  EXPECT_EQ(fallback.displayName(), "Scout");
  EXPECT_EQ(fallback.job(), std::nullopt);
  EXPECT_THAT(fallback.memoryHeads(), ElementsAre(AgentMemoryHead{"knowledge.md", std::nullopt, std::nullopt, std::nullopt}));
  // A displayName that is just the @ handle isn't shown as a name, and its presence still keeps
  // the plain name from being used.
  EXPECT_EQ(detailOf(R"({"agent":{"displayName":"@scout","name":"Scout"}})").displayName(), std::nullopt);
  EXPECT_THAT(detailOf(R"({"agent":"a1"})").memoryHeads(), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
