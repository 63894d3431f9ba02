/*
 * Checks how the head of an edition is decoded, admitted and searched. Decoding is lenient about
 * links and bridges, which are emptied when unusable; admitted() then applies the strict rules on
 * schema, times, counts and labels to the head as a whole. The lookups for labels, accounts,
 * people and conversations work on the decoded lists and give nullopt for what is missing or
 * malformed. Tests start from one admitted head and change a single thing.
 */
#include "client/world/world_edition_head.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using Head = WorldEditionHead;

// 64 lower-case letters, the form a revision must have; a single upper-case letter in it is enough
// to fail admission.
const std::string kRevision(64, 'a');

// An admitted head with a place, an agent, a machine, people and a wait.
const char* const kHead = R"({
  "schema": "velto.world.edition/1", "revision": "REV",
  "observedAt": "2026-12-18T10:00:00Z", "expiresAt": "2026-12-18T10:00:30Z",
  "tz": "Europe/Paris", "memory": {"status": "ok"},
  "changes": {"since": "2026-12-17T10:00:00Z"}, "capital": {"label": "Home"},
  "places": [
    {"id": "capital", "kind": "capital", "label": "Place capital"},
    {"id": "space:01ARZ3NDEKTSV4RRFFQ69G5FAV", "kind": "space", "label": "Team",
     "href": "/spaces/1", "bridges": {"filed": 2, "projects": []}},
    {"id": "shared", "kind": "project", "label": "Place shared"},
    {"id": "bad-bridges", "kind": "space", "bridges": "text", "href": "/\t/evil.example"}],
  "agents": [{"id": "shared", "label": "Agent shared", "href": "//evil.example"},
             {"id": "agent:a", "label": "Aide"}],
  "machines": [{"id": "machine:m", "label": "Laptop"}],
  "people": {
    "direct": [{"id": "person:p1", "userId": "user:u1", "label": "Ana"},
               {"id": "person:p2", "userId": "bad id"},
               {"id": "p3", "userId": "user:u3"},
               {"id": "person:p4", "label": "No account"}],
    "coast": [{"key": "k1", "label": "Coast one"}]},
  "waits": {"records": [{"id": "card:1", "type": "card", "conversationId": "conv-1.a:b"},
                        {"id": "card:2", "type": "card", "conversationId": "has blank"},
                        {"id": "card:3", "type": "card"}]}
})";

// Decodes a new head on every call, so a change made in one case can't leak into the next. The
// search is case-sensitive and finds the placeholder, not the member name revision before it.
Head head() {
  std::string text = kHead;
  text.replace(text.find("REV"), 3, kRevision);
  return StoredForm::decodeJSON<Head>(text);
}

TEST(WorldEditionHead, DecodesLinksAndBridgesLeniently) {
  const Head h = head();
  // The head is admitted although it holds two unusable links and bridges that are text, because
  // those cost only the field concerned.
  EXPECT_TRUE(h.admitted());
  ASSERT_EQ(h.places.size(), 4u);
  ASSERT_TRUE(h.places[1].spaceBridges());
  EXPECT_EQ(h.places[1].spaceBridges()->filed, 2);
  EXPECT_EQ(h.places[1].href, "/spaces/1");
  EXPECT_FALSE(h.places[3].spaceBridges()) << "bridges that do not decode";
  // The raw value is kept even when it doesn't decode, so having bridges and having readable space
  // bridges are two different questions.
  EXPECT_TRUE(h.places[3].bridges.has_value());
  // The \t in the raw string is a JSON escape and becomes a real tab. With the tab removed the
  // link would begin with two slashes and point to another host.
  EXPECT_EQ(h.places[3].href, std::nullopt) << "a tab that browsers drop";
  EXPECT_EQ(h.agents[0].href, std::nullopt) << "another site";
}

TEST(WorldEditionHead, AdmitsByEachRule) {
  struct Case {
    const char* name;
    // Applied to an admitted head, so each refusal has one cause.
    std::function<void(Head&)> change;
    bool admitted;
  };
  // The expiry must be 1 to 30 whole seconds after the observation. Fractions are cut from each
  // time before subtracting: 00.900 to 30.999 counts as 30 and passes, 00.100 to 00.999 counts as
  // 0 and fails. The resizes append copies of one entry, so 300 places are the original four plus
  // 296 with the same id; repeated ids don't stop admission. A label may be missing but not empty,
  // except for the capital, whose label may be empty.
  const Case cases[] = {
      {"another schema version", [](Head& h) { h.schema = "velto.world.edition/2"; }, false},
      {"schema in other case", [](Head& h) { h.schema = "Velto.world.edition/1"; }, false},
      {"expiry 31 s later", [](Head& h) { h.expiresAt = "2026-12-18T10:00:31Z"; }, false},
      {"expiry at the observation", [](Head& h) { h.expiresAt = h.observedAt; }, false},
      {"expiry before", [](Head& h) { h.expiresAt = "2026-12-18T09:59:59Z"; }, false},
      {"fractions dropped: 30.099 s counts 30",
       [](Head& h) {
         h.observedAt = "2026-12-18T10:00:00.900Z";
         h.expiresAt = "2026-12-18T10:00:30.999Z";
       },
       true},
      {"fractions dropped: 0.899 s counts 0",
       [](Head& h) {
         h.observedAt = "2026-12-18T10:00:00.100Z";
         h.expiresAt = "2026-12-18T10:00:00.999Z";
       },
       false},
      {"revision with an upper-case letter", [](Head& h) { h.revision[5] = 'A'; }, false},
      {"tz of 64", [](Head& h) { h.tz = std::string(64, 'z'); }, true},
      {"tz of 65", [](Head& h) { h.tz = std::string(65, 'z'); }, false},
      {"empty tz", [](Head& h) { h.tz = ""; }, false},
      {"memory unavailable", [](Head& h) { h.memory.status = "unavailable"; }, true},
      {"memory in other case", [](Head& h) { h.memory.status = "OK"; }, false},
      {"changes since no timestamp", [](Head& h) { h.changes.since = "x"; }, false},
      {"300 places", [](Head& h) { h.places.resize(300, h.places[0]); }, true},
      {"301 places", [](Head& h) { h.places.resize(301, h.places[0]); }, false},
      {"201 agents", [](Head& h) { h.agents.resize(201, h.agents[1]); }, false},
      {"101 machines", [](Head& h) { h.machines.resize(101, h.machines[0]); }, false},
      {"200 waits", [](Head& h) { h.waits.records.resize(200, h.waits.records[0]); }, true},
      {"201 waits", [](Head& h) { h.waits.records.resize(201, h.waits.records[0]); }, false},
      {"no people and 41 coast rows never checked", [](Head& h) { h.people.reset(); }, true},
      {"41 coast rows", [](Head& h) { h.people->coast.resize(41, h.people->coast[0]); }, false},
      {"1,001 direct people",
       [](Head& h) { h.people->direct.resize(1001, h.people->direct[0]); }, false},
      {"a place without a label", [](Head& h) { h.places[0].label.reset(); }, true},
      {"a place with an empty label", [](Head& h) { h.places[0].label = ""; }, false},
      {"an agent with an empty label", [](Head& h) { h.agents[0].label = ""; }, false},
      {"a coast row of 161", [](Head& h) { h.people->coast[0].label = std::string(161, 'c'); }, false},
      {"an empty capital label", [](Head& h) { h.capital.label = ""; }, true},
      {"a capital label of 161", [](Head& h) { h.capital.label = std::string(161, 'c'); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh head for each case, since the change edits it in place.
    Head h = head();
    c.change(h);
    EXPECT_EQ(h.admitted(), c.admitted);
  }
}

TEST(WorldEditionHead, LooksUpLabelsAccountsPeopleAndConversations) {
  ScopedContractRecorder contracts;
  Head h = head();
  // Several lists can hold the same id, so the search order decides. The place called capital and
  // the agent called shared both have labels of their own that must lose.
  EXPECT_EQ(h.label("capital"), "Home") << "the capital before a place of that id";
  EXPECT_EQ(h.label("shared"), "Place shared") << "a place before an agent";
  EXPECT_EQ(h.label("machine:m"), "Laptop");
  // A direct person is found by account id here, and a coast row by its key behind the prefix
  // coast:.
  EXPECT_EQ(h.label("user:u1"), "Ana");
  EXPECT_EQ(h.label("coast:k1"), "Coast one");
  EXPECT_EQ(h.label("nothing"), std::nullopt);
  EXPECT_EQ(h.account("person:p1"), "user:u1");
  EXPECT_EQ(h.account("person:p2"), std::nullopt) << "not an account id";
  // The reverse of account(), with its own check: the entry for user:u3 exists, but its id p3
  // lacks the person: prefix.
  EXPECT_EQ(h.person("user:u1"), "person:p1");
  EXPECT_EQ(h.person("user:u3"), std::nullopt) << "not a person place id";
  // Dots, colons and hyphens are allowed in a conversation id. A blank, a missing id or a length
  // of 161 gives nothing.
  EXPECT_EQ(h.conversation("card:1"), "conv-1.a:b");
  EXPECT_EQ(h.conversation("card:2"), std::nullopt);
  EXPECT_EQ(h.conversation("card:3"), std::nullopt);
  h.waits.records[0].conversationId = std::string(161, 'c');
  EXPECT_EQ(h.conversation("card:1"), std::nullopt);
  // Without people, the lookups that depend on them find nothing, while agents are still found.
  h.people.reset();
  EXPECT_EQ(h.label("user:u1"), std::nullopt);
  EXPECT_EQ(h.label("coast:k1"), std::nullopt);
  EXPECT_EQ(h.label("agent:a"), "Aide");
  EXPECT_EQ(h.account("person:p1"), std::nullopt);
  // Missing or malformed entries are ordinary data for the lookups, so none of them may count as a
  // broken contract.
  EXPECT_TRUE(contracts.violations().empty());
}

}  // namespace
}  // namespace velto
