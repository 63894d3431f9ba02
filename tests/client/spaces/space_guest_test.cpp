#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/velto_time.h"
#include "client/spaces/space_guest.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kSpaceULID = "01HQZ8XK3M9P2R4T6V8W0Y1A2B";
constexpr const char* kQuestion = "01HQZ8XK3M9P2R4T6V8W0Y1A2B.same";

JSONValue guestJSON(const JSONValue::Object& extra = {}) {
  JSONValue::Object object{{"guestId", "g1"}, {"introductionId", "i1"}, {"name", " Ada "}};
  for (const auto& [key, value] : extra) object.insertOrAssign(key, value);
  return JSONValue(std::move(object));
}

std::optional<SpaceGuest> guest(const JSONValue::Object& extra = {}) {
  return SpaceGuest::read(guestJSON(extra));
}

TEST(SpaceGuest, ReadsAGuestWithItsDefaults) {
  const auto g = guest({{"cameBackVia", "  link "}, {"signUp", ""}, {"live", "false"},
                        {"openedAt", "not a time"}, {"lastVisitAt", "2026-01-01T00:00:00Z"},
                        {"namedLike", " Ada L "}, {"waitingAgent", 7}});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->id, "g1");
  EXPECT_EQ(g->introductionID, "i1");
  EXPECT_EQ(g->name, "Ada");
  EXPECT_EQ(g->status, "open");
  EXPECT_EQ(g->linkKind, "space");
  EXPECT_TRUE(g->live);
  EXPECT_EQ(g->openedAt, std::nullopt);
  EXPECT_EQ(g->lastVisitAt, VeltoTime::date("2026-01-01T00:00:00Z"));
  EXPECT_EQ(g->cameBackVia, "  link ");
  EXPECT_EQ(g->signUp, "");
  EXPECT_EQ(g->namedLike, "Ada L");
  EXPECT_EQ(g->waitingAgent, "7");
  EXPECT_FALSE(g->waiting());

  EXPECT_FALSE(guest({{"live", false}})->live);
  EXPECT_TRUE(guest({{"status", "waiting"}})->waiting());
  EXPECT_FALSE(guest({{"status", "Waiting"}})->waiting());
  EXPECT_EQ(guest({{"signUp", 3}})->signUp, std::nullopt);
}

TEST(SpaceGuest, DropsAGuestWithoutUsableIds) {
  const struct {
    const char* name;
    JSONValue json;
    bool read;
  } cases[] = {
      {"id of 40", guestJSON({{"guestId", std::string(40, 'g')}}), true},
      {"id of 41", guestJSON({{"guestId", std::string(41, 'g')}}), false},
      {"id with a space", guestJSON({{"guestId", "g 1"}}), false},
      {"no introduction", guestJSON({{"introductionId", nullptr}}), false},
      {"introduction of 201", guestJSON({{"introductionId", std::string(201, 'i')}}), false},
      {"no name", guestJSON({{"name", nullptr}}), false},
      {"blank name", guestJSON({{"name", " \n "}}), false},
      {"empty object", JSONValue(JSONValue::Object{}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpaceGuest::read(c.json).has_value(), c.read);
  }
}

TEST(SpaceGuest, KeepsOnlyThisGuestsAccountPath) {
  const std::string own = std::string("/spaces/") + kSpaceULID + "/guests/g1/account";
  const struct {
    const char* name;
    std::string path;
    bool kept;
  } cases[] = {
      {"own path", own, true},
      {"trimmed", "  " + own + "\n", true},
      {"another guest", std::string("/spaces/") + kSpaceULID + "/guests/g2/account", false},
      {"guest id as a prefix", std::string("/spaces/") + kSpaceULID + "/guests/g1x/account", false},
      {"lower-case space", "/spaces/01hqz8xk3m9p2r4t6v8w0y1a2b/guests/g1/account", false},
      {"trailing slash", own + "/", false},
      {"another page", std::string("/spaces/") + kSpaceULID + "/guests/g1/accounts", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto g = guest({{"accountPath", c.path}});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->accountPath.has_value(), c.kept);
  }
}

TEST(SpaceGuest, ComparesAHostileGuestIdAsPlainText) {
  // Characters that would mean something in a pattern match only themselves.
  const struct {
    const char* id;
    const char* other;
  } cases[] = {{"g.(", "gx("}, {"a|b", "b"}, {".*", "anyone"}, {"g[1]", "g1"}, {"g+", "gg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string prefix = std::string("/spaces/") + kSpaceULID + "/guests/";
    EXPECT_TRUE(SpaceGuest::isAccountPath(prefix + c.id + "/account", c.id));
    EXPECT_FALSE(SpaceGuest::isAccountPath(prefix + c.other + "/account", c.id));
  }
}

TEST(SpaceGuestAgent, ListsAgentsEachIdOnce) {
  const auto agents = SpaceGuest::Agent::list(JSONValue::parse(R"([
    {"id":"a1","removedAt":"2026-01-01T00:00:00Z","label":"Gone"},
    {"id":"a1","label":"Back again"},
    {"id":"a2","removedAt":null,"name":" Scout "},
    {"id":"a3","removedAt":"","lastReadAt":"2026-01-01T00:00:00Z"},
    {"id":"a2","label":"Twice"},
    {"id":")" + std::string(41, 'x') + R"("},
    {}, "a4", {"label":"no id"}])"));
  EXPECT_THAT(agents,
              ElementsAre(SpaceGuest::Agent{"a2", "Scout", std::nullopt},
                          SpaceGuest::Agent{"a3", "Their agent",
                                            VeltoTime::date("2026-01-01T00:00:00Z")}));
  EXPECT_THAT(SpaceGuest::Agent::list(JSONValue::parse(R"({"id":"a1"})")), IsEmpty());
  EXPECT_THAT(SpaceGuest::Agent::list(std::nullopt), IsEmpty());
}

TEST(SpaceGuestConnector, ListsReadableConnectors) {
  const auto connectors = SpaceGuest::Connector::list(JSONValue::parse(R"([
    {"id":"c1","client":"Claude","lastUsedAt":"yesterday"},
    {"id":"c1","client":3,"lastUsedAt":"2026-01-01T00:00:00Z"},
    {"id":"c1","client":")" + std::string(201, 'c') + R"(","lastUsedAt":"2026-01-01T00:00:00Z"},
    {"id":"c1","client":"  Claude  ","lastUsedAt":"2026-01-01T00:00:00Z"},
    {"id":"c1","client":"Again","lastUsedAt":"2026-01-01T00:00:00Z"},
    {"id":"c 2","client":"Spaced","lastUsedAt":"2026-01-01T00:00:00Z"}])"));
  EXPECT_THAT(connectors, ElementsAre(SpaceGuest::Connector{
                              "c1", "Claude", *VeltoTime::date("2026-01-01T00:00:00Z")}));
  EXPECT_THAT(SpaceGuest::Connector::list(JSONValue::parse("{}")), IsEmpty());
}

TEST(SpaceGuestSamePerson, ReadsTheQuestion) {
  ScopedContractRecorder contracts;
  const auto question = SpaceGuest::SamePerson::read(JSONValue::parse(std::string(R"({
    "id":")") + kQuestion + R"(","state":"asking","headline":" Same Ada? ",
    "person":{"name":"Ada Lovelace"},
    "facts":[" same mail ",3,2.5,true,"",")" + std::string(1001, 'f') + R"("],
    "answers":[{"id":"same"},{"id":" same ","label":"Yes"},{"id":"apart","label":" No "},
               {"id":"maybe","label":"?"},{"id":"me","label":")" + std::string(81, 'l') + R"("},
               {"id":"not_me","label":"Not me"},{"id":"not_me","label":"Again"}]})"));
  ASSERT_TRUE(question);
  EXPECT_EQ(question->id, kQuestion);
  EXPECT_EQ(question->state, "asking");
  EXPECT_EQ(question->personName, "Ada Lovelace");
  EXPECT_EQ(question->headline, "Same Ada?");
  EXPECT_THAT(question->facts, ElementsAre("same mail", "3"));
  EXPECT_THAT(question->answers,
              ElementsAre(SpaceGuest::SamePerson::Answer{"apart", "No"},
                          SpaceGuest::SamePerson::Answer{"not_me", "Not me"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpaceGuestSamePerson, RefusesAQuestionItCannotRead) {
  auto question = [](const std::string& id, const std::string& state, const std::string& headline) {
    return SpaceGuest::SamePerson::read(JSONValue(JSONValue::Object{
        {"id", id}, {"state", state}, {"headline", headline}}));
  };
  const std::string ulid(kSpaceULID);
  EXPECT_TRUE(question(ulid + ".same", "linked", "h"));
  EXPECT_EQ(question(ulid + ".same", "linked", "h")->personName, "");
  EXPECT_FALSE(question(ulid + ".Same", "linked", "h"));
  EXPECT_FALSE(question(ulid + ".", "linked", "h"));
  EXPECT_FALSE(question(ulid + "same", "linked", "h"));
  EXPECT_FALSE(question("01hqz8xk3m9p2r4t6v8w0y1a2b.same", "linked", "h"));
  EXPECT_FALSE(question(ulid + ".abcdefghijklmn", "joined", "h")) << "41 characters";
  EXPECT_FALSE(question(ulid + ".same", "Asking", "h"));
  EXPECT_FALSE(question(ulid + ".same", "joined", std::string(1001, 'h')));
  EXPECT_TRUE(question(ulid + ".same", "joined", std::string(1000, 'h')));
  EXPECT_FALSE(SpaceGuest::SamePerson::read(std::nullopt));
}

}  // namespace
}  // namespace velto
