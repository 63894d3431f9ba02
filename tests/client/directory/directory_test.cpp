#include "client/directory/directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/caps/caps_api.h"
#include "client/conversations/chat_api.h"
#include "client/core/core_client.h"
#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Strings = std::vector<std::string>;

// One answer with a row of each kind, repeats of several identities and what waits.
constexpr const char* kAnswer = R"({
  "tag": "work",
  "counts": {"unread": 5, "needsInput": "2"},
  "velto": {"conversationId": "c0", "unread": 2, "waiting": 1, "news": 1},
  "spaces": [
    {"spaceId": "s1", "name": "Team", "conversationId": "cs1", "unread": 3, "waiting": 2,
     "mainChat": {"unread": 1},
     "parts": [{"discussionId": "d1", "unread": 2, "waiting": 1}, {"discussionId": "d2", "unread": 1}],
     "rowKey": "space:s1", "archiveKey": "space:s1", "news": 4, "also": "Also in Work"},
    {"spaceId": "s1", "name": "Team again"},
    {"spaceId": "s2", "name": "Other", "rowKey": "space:s2", "archiveKey": "space:s2",
     "archive": {"archiveVersion": "v1"}}],
  "people": [
    {"name": "Ann", "conversationId": "c1", "rowKey": "person:p1", "archiveKey": "person:p1",
     "unread": 2, "news": 3, "waiting": 4,
     "picture": {"key": "AAAAAAAAAAAAAAAAAAAAAA", "url": "/api/v1/pictures/h1"}},
    {"name": "Ann again", "conversationId": "c1"},
    {"name": "Bo", "spaceId": "s9", "rowKey": "person:p2", "archiveKey": "space:s2"}],
  "agentRows": [
    {"agentId": "a1", "handle": "scout", "conversationId": "C2", "rowKey": "agent:a1",
     "archiveKey": "agent:a1", "paused": true, "statusWhy": "why", "owedWork": 2,
     "legacyPauseReady": true, "unread": 1, "news": 1, "waiting": 6,
     "archive": {"archiveVersion": "v2"}}],
  "caps": {
    "live": [{"capId": "k1", "guests": [{"spaceId": "g1", "introductionId": "i", "name": "Gus",
                                         "archiveKey": "guest:g1", "conversationId": "c7",
                                         "waiting": 8, "unread": 1}]}],
    "inactive": [{"capId": "k1"},
                 {"capId": "k2", "state": "ended",
                  "guests": [{"spaceId": "g2", "introductionId": "i", "archiveKey": "guest:g2"},
                             {"spaceId": "g1", "introductionId": "j"}]}],
    "total": "3"},
  "invitations": [{"inviteId": "v1", "spaceId": "s5", "from": "Cy"},
                  {"inviteId": "v1", "spaceId": "s6"}, {"inviteId": "v2"}, "v3"],
  "tags": [{"tag": "Work", "scope": "space"}, {"tag": "work", "scope": "space"},
           {"tag": "work", "scope": "mine"}],
  "archived": [{"title": "Old", "rowKey": "space:s8"}, {"title": "Conv", "conversationId": "c9"},
               {"title": "Again", "rowKey": "space:s8"}],
  "earlier": [{"conversationId": "e1"}, {"conversationId": "e1", "title": "dup"}],
  "agents": {"count": 2, "waiting": "1"},
  "rows": [{"rowKey": "space:s1", "title": "Team", "unread": true}, {"rowKey": "space:s1"},
           {"rowKey": "person:p1", "title": "Ann", "unread": true}],
  "waitingOnYou": [
    {"key": "w1", "where": "Team", "conversationId": "C5", "count": 2, "kind": "conversation"},
    {"key": "w1", "where": "x", "conversationId": "c6", "count": 9},
    {"key": "w2", "where": "y", "spaceId": "s1", "count": "3"}],
  "working": {"known": true, "count": 3},
  "sections": [{"section": "pinned", "rows": ["space:s1"]}, {"section": "pinned"}],
  "layout": {"pinned": ["space:s1"]}
})";

Directory sample() { return Directory::read(JSONValue::parse(kAnswer)); }

template <typename Row>
Strings idsOf(const std::vector<Row>& rows) {
  Strings ids;
  for (const Row& row : rows) ids.push_back(std::string(row.id()));
  return ids;
}

TEST(DirectoryRead, KeepsTheFirstRowOfEachIdentity) {
  ScopedContractRecorder contracts;
  const Directory d = sample();
  EXPECT_EQ(d.tag(), "work");
  EXPECT_EQ(d.counts(), DirectoryCounts(5, 2));
  EXPECT_EQ(idsOf(d.spaces()), (Strings{"s1", "s2"}));
  EXPECT_EQ(d.spaces()[0].row.name, "Team");
  EXPECT_EQ(idsOf(d.people()), (Strings{"c1", "s9"}));
  EXPECT_EQ(d.people()[0].name, "Ann");
  EXPECT_EQ(idsOf(d.liveCaps()), Strings{"k1"});
  EXPECT_EQ(idsOf(d.inactiveCaps()), Strings{"k2"});
  EXPECT_EQ(idsOf(d.guests()), (Strings{"g1", "g2"}));
  EXPECT_EQ(d.capsTotal(), 3);
  ASSERT_THAT(d.invitations(), SizeIs(1));
  EXPECT_EQ(d.invitations()[0],
            SpaceInvitation::make("v1", "s5", "A space", std::nullopt, "Cy", "Cy"));
  ASSERT_THAT(d.tags(), SizeIs(2));
  EXPECT_EQ(d.tags()[0].tag, "Work");
  EXPECT_EQ(idsOf(d.archived()), (Strings{"space:s8", "c9"}));
  EXPECT_EQ(d.archived()[0].title, "Old");
  EXPECT_EQ(idsOf(d.earlier()), Strings{"e1"});
  EXPECT_EQ(d.agents(), 2);
  EXPECT_EQ(d.agentsWaiting(), 1);
  EXPECT_EQ(idsOf(d.placeable()), (Strings{"space:s1", "person:p1"}));
  ASSERT_TRUE(d.sections());
  ASSERT_THAT(*d.sections(), SizeIs(1));
  EXPECT_EQ((*d.sections())[0].rows, Strings{"space:s1"});
  EXPECT_EQ(d.layout().pinned, Strings{"space:s1"});
  EXPECT_FALSE(d.arrangement());
  EXPECT_FALSE(d.waiting());
  EXPECT_EQ(d.answer(), JSONValue::parse(kAnswer));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryRead, ReadsLongListsToTheHouseBound) {
  const auto rows = [](const char* member) {
    std::string list;
    for (int i = 0; i < 20000; ++i) {
      if (i > 0) list += ",";
      list += "{\"" + std::string(member) + "\":\"c" + std::to_string(i) + "\",\"name\":\"N\"}";
    }
    return "[" + list + "]";
  };
  std::string waiting;
  for (int i = 0; i < 20000; ++i) {
    if (i > 0) waiting += ",";
    waiting += R"({"key":"w)" + std::to_string(i) + R"(","where":"W","count":1,"conversationId":"c"})";
  }
  const Directory d = Directory::read(JSONValue::parse(R"({"people":)" + rows("conversationId") +
                                                       R"(,"waitingOnYou":[)" + waiting + "]}"));
  ASSERT_THAT(d.people(), SizeIs(10000));
  EXPECT_EQ(d.people().back().id(), "c9999");
  EXPECT_THAT(d.waitingOnYou(), SizeIs(10000));
  EXPECT_EQ(d.waitingCount(), 10000);
}

TEST(DirectoryRead, ReadsOnlyWhatIsADirectory) {
  ScopedContractRecorder contracts;
  for (const char* json : {"{}", R"({"people":{}})", R"({"spaces":"s"})", "[]", "null"}) {
    SCOPED_TRACE(json);
    const auto error =
        testing::failureOf<VeltoError>([&] { (void)Directory::read(JSONValue::parse(json)); });
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable,
                                     "Velto's answer to velto_directory couldn't be read. This "
                                     "app may need an update."));
  }
  const Directory empty = Directory::read(JSONValue::parse(R"({"caps":null})"));
  Directory::Fields expected;
  expected.answer = JSONValue::parse(R"({"caps":null})");
  EXPECT_EQ(empty.fields(), expected);
  EXPECT_EQ(empty.layout().lists.size(), 4u);

  const struct {
    const char* json;
    std::optional<std::size_t> sections;
    bool arrangement;
    bool tagged;
  } cases[] = {
      {R"({"people":[],"sections":[]})", 0, false, false},
      {R"({"people":[],"sections":{},"arrangement":[]})", std::nullopt, false, false},
      {R"({"spaces":[],"arrangement":{"orgsApart":true},"tag":" work "})", std::nullopt, true,
       true},
      {R"({"caps":[],"tag":"0123456789012345678901234567890123456789x"})", std::nullopt, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Directory d = Directory::read(JSONValue::parse(c.json));
    EXPECT_EQ(d.sections().has_value(), c.sections.has_value());
    if (d.sections() && c.sections) {
      EXPECT_EQ(d.sections()->size(), *c.sections);
    }
    EXPECT_EQ(d.arrangement().has_value(), c.arrangement);
    EXPECT_EQ(d.tag().has_value(), c.tagged);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(Directory, ReportsBrokenRulesAndKeepsTheValue) {
  const DirectoryGuest guest("g1", "i", std::nullopt, "Gus", 0, 0, std::nullopt, std::nullopt,
                             true, false, std::nullopt);
  const DirectoryCap cap("k1", "Cap", std::nullopt, "active", false, {guest});
  const DirectoryCap other("k2", "Cap", std::nullopt, "active", false, {guest});
  const DirectoryCap bare("k3", "Cap", std::nullopt, "active", false, {});
  const struct {
    const char* name;
    Directory::Fields fields;
    const char* phrase;
  } cases[] = {
      {"an empty tag", {.tag = ""}, "a tag of 1 to 40 characters"},
      {"a 41-character tag", {.tag = std::string(41, 't')}, "a tag of 1 to 40 characters"},
      {"a cap live and inactive", {.liveCaps = {bare}, .inactiveCaps = {bare}}, "each cap once"},
      {"a guest under two caps", {.liveCaps = {cap}, .inactiveCaps = {other}},
       "each guest once, under their cap"},
      {"a negative total", {.capsTotal = -1}, "counts are not negative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedContractRecorder contracts;
    const Directory d(c.fields);
    EXPECT_EQ(d.fields(), c.fields);
    ASSERT_THAT(contracts.violations(), SizeIs(1));
    EXPECT_EQ(contracts.violations()[0].message(), c.phrase);
  }
  ScopedContractRecorder contracts;
  (void)Directory({.tag = std::string(40, 't')});
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(Directory, KnowsStandingAgentsFromTheAnswerOrCore) {
  ScopedContractRecorder contracts;
  EXPECT_TRUE(Directory({.coreDown = false}).standingAgentsKnown());
  EXPECT_FALSE(Directory({.coreDown = true}).standingAgentsKnown());
  EXPECT_FALSE(Directory({.coreDown = true,
                          .answer = JSONValue::parse(R"({"standingAgentsKnown":"true"})")})
                   .standingAgentsKnown());
  EXPECT_FALSE(Directory::read(JSONValue::parse(R"({"people":[],"standingAgentsKnown":false})"))
                   .standingAgentsKnown());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(Directory, ComparesReadingsWithoutPictureAddresses) {
  ScopedContractRecorder contracts;
  const JSONValue nested = JSONValue::parse(
      R"({"a":[{"picture":{"key":"k","url":"u"}},{"picture":"p"},{"picture":{"url":"u",
          "inner":{"picture":{"key":1,"size":2}}}}],"n":1,"s":"x","b":true,"z":null})");
  EXPECT_EQ(Directory::picturesByKey(nested),
            JSONValue::parse(R"({"a":[{"picture":{"key":"k"}},{"picture":"p"},{"picture":{"url":"u",
                "inner":{"picture":{"key":1}}}}],"n":1,"s":"x","b":true,"z":null})"));
  for (const char* scalar : {"3", "\"s\"", "true", "null"}) {
    EXPECT_EQ(Directory::picturesByKey(JSONValue::parse(scalar)), JSONValue::parse(scalar));
  }
  std::string moved = kAnswer;
  moved.replace(moved.find("/api/v1/pictures/h1"), 19, "/api/v1/pictures/h2");
  EXPECT_TRUE(sample().sameReading(Directory::read(JSONValue::parse(moved))));
  std::string changed = kAnswer;
  changed.replace(changed.find("\"unread\": 2, \"news\": 3"), 11, "\"unread\": 7");
  EXPECT_FALSE(sample().sameReading(Directory::read(JSONValue::parse(changed))));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(Directory, FindsListingsAndCaps) {
  ScopedContractRecorder contracts;
  const Directory d = sample();
  const struct {
    const char* key;
    Directory::Listing listing;
  } cases[] = {
      {"space:s2", Directory::Listing::waiting},  // the space decides before the person
      {"space:s1", Directory::Listing::listed},   {"agent:a1", Directory::Listing::waiting},
      {"guest:g2", Directory::Listing::listed},   {"space:s8", Directory::Listing::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(d.listing(c.key), c.listing);
  }
  EXPECT_EQ(d.cap("g2")->capID, "k2");
  EXPECT_FALSE(d.cap("nobody"));
  EXPECT_TRUE(d.isArchived("space:s8"));
  EXPECT_FALSE(d.isArchived("c9"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryWaitingRows, CountsWhatWaits) {
  ScopedContractRecorder contracts;
  const Directory d = sample();
  EXPECT_EQ(idsOf(d.waitingOnYou()), (Strings{"w1", "w2"}));
  EXPECT_EQ(d.waitingCount(), 5);
  EXPECT_EQ(d.workingCount(), 3);
  EXPECT_EQ(d.also("s1"), "Also in Work");
  EXPECT_FALSE(d.also("S1"));

  const struct {
    const char* id;
    std::optional<std::string> copy;
    std::int64_t waiting;
  } cases[] = {
      {"C0", std::nullopt, 1},  {"c2", std::nullopt, 6}, {"zz", "C1", 4},
      {"CS1", std::nullopt, 2}, {"c7", std::nullopt, 8}, {"c5", std::nullopt, 2},
      {"c6", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(d.waitingContaining(c.id, c.copy), c.waiting);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryWaitingRows, WaitingCountIsUnknownOrSaturates) {
  ScopedContractRecorder contracts;
  std::string many = R"({"people":[],"waitingOnYou":[)";
  for (int i = 0; i < 1100; ++i) {
    many += (i ? "," : "") + std::string(R"({"key":"k)") + std::to_string(i) +
            R"(","where":"w","spaceId":"s","count":8999999999999999})";
  }
  many += "]}";
  const struct {
    const char* name;
    std::string json;
    std::optional<std::int64_t> count;
  } cases[] = {
      {"an unknown total", R"({"people":[],"waiting":{"count":3},"waitingOnYou":[
          {"key":"k","where":"w","spaceId":"s","count":2}]})", std::nullopt},
      {"a known total", R"({"people":[],"waiting":{"count":3,"known":true}})", 3},
      {"Core down", R"({"people":[],"coreDown":true})", std::nullopt},
      {"no rows", R"({"people":[]})", 0},
      {"rows past the integer range", many, INT64_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Directory::read(JSONValue::parse(c.json)).waitingCount(), c.count);
  }
  for (const char* working : {R"({"known":true,"count":100001})", R"({"known":false,"count":3})",
                              R"({"known":true,"count":"3"})"}) {
    SCOPED_TRACE(working);
    const std::string json = std::string(R"({"people":[],"working":)") + working + "}";
    EXPECT_FALSE(Directory::read(JSONValue::parse(json)).workingCount());
  }
  EXPECT_EQ(Directory::read(JSONValue::parse(R"({"people":[],"working":{"known":true,"count":0}})"))
                .workingCount(),
            0);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryOverlays, MarksOneConversationReadOrUnread) {
  ScopedContractRecorder contracts;
  const Directory d = sample();
  const Directory read = d.marking("c1", false);
  EXPECT_EQ(read.people()[0].unread, 0);
  EXPECT_EQ(read.people()[0].news, 0);
  EXPECT_FALSE(read.people()[0].markedUnread);
  EXPECT_EQ(read.counts(), d.counts());
  Directory::Fields expected = d.fields();
  expected.people[0] = read.people()[0];
  EXPECT_EQ(read.fields(), expected);

  const Directory unread = read.marking("c1", true);
  EXPECT_TRUE(unread.people()[0].markedUnread);
  EXPECT_EQ(d.marking("C1", false), d);            // exact match only
  EXPECT_EQ(d.marking("C2", true), d);             // an agent row has no unread mark
  const Directory agentRead = d.marking("C2", false);
  EXPECT_EQ(agentRead.agentRows()[0].unread, 0);
  EXPECT_EQ(agentRead.agentRows()[0].statusWhy, "why");
  const Directory veltoRead = d.marking("c0", false);
  EXPECT_EQ(veltoRead.velto(), DirectoryVelto("c0", 0, 1, false, std::nullopt, false, 0));

  const Directory resumed = d.markingAgentConversation("c2", false);
  EXPECT_FALSE(resumed.agentRows()[0].paused);
  EXPECT_FALSE(resumed.agentRows()[0].statusWhy);
  EXPECT_EQ(resumed.agentRows()[0].owedWork, 0);
  EXPECT_FALSE(resumed.agentRows()[0].legacyPauseReady);
  EXPECT_EQ(d.markingAgentConversation("C2", true), d);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryOverlays, LaysReadsAndMutesOverKeyedRows) {
  ScopedContractRecorder contracts;
  const Directory d = sample();
  EXPECT_EQ(d.overlaid({}, false, {}), d);

  const Directory space = d.overlaid({"space:s1"}, false, {{"space:s1", true}});
  const DirectorySpace& s1 = space.spaces()[0];
  EXPECT_TRUE(s1.muted);
  EXPECT_EQ(s1.news, 0);
  EXPECT_EQ(s1.row.tally.unread, 0);
  EXPECT_EQ(s1.row.mainChat.unread, 0);
  EXPECT_EQ(s1.parts[0].tally, SpaceTally::make(1, 0, std::nullopt, std::nullopt));
  EXPECT_EQ(s1.parts[1].tally.unread, 0);
  EXPECT_FALSE(space.placeable()[0].unread);
  EXPECT_TRUE(space.placeable()[0].muted);
  EXPECT_TRUE(space.placeable()[1].unread);
  EXPECT_EQ(space.spaces()[1], d.spaces()[1]);

  const Directory all = d.overlaid({}, true, {{"agent:a1", true}});
  EXPECT_EQ(all.velto()->unread, 0);
  EXPECT_EQ(all.people()[1].unread, 0);  // read without a key of its own
  EXPECT_EQ(all.agentRows()[0].unread, 0);
  EXPECT_TRUE(all.agentRows()[0].muted);
  EXPECT_TRUE(all.agentRows()[0].paused);
  EXPECT_EQ(all.agentRows()[0].owedWork, 2);
  EXPECT_EQ(all.counts(), d.counts());
  EXPECT_EQ(all.guests(), d.guests());
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const Directory unmuted =
      d.overlaid({}, false, {{"person:p1", true}}).overlaid({}, false, {{"person:p1", false}});
  EXPECT_EQ(unmuted, d);  // a mute laid and lifted leaves no trace
  EXPECT_EQ(d.overlaid({"guest:g1"}, false, {}), d);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  EXPECT_EQ(d.overlaid({}, false, {{"guest:g1", true}}), d);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "rows by the keys Mark read and Mute take", "")));
}

TEST(DirectoryOverlays, ArchivesAndRestoresRowsHere) {
  ScopedContractRecorder contracts;
  const Directory d = sample();
  EXPECT_EQ(d.archiving({}, {}, {}), d);

  const DirectoryListedArchive confirmed(std::nullopt, "v9");
  const Directory away =
      d.archiving({"space:s1", "guest:g1", "guest:g2"}, {"agent:a1", "space:s8"},
                  {{"guest:g1", confirmed}});
  EXPECT_EQ(idsOf(away.spaces()), Strings{"s2"});
  EXPECT_EQ(away.listing("space:s1"), Directory::Listing::none);
  EXPECT_THAT(away.guests(), IsEmpty());
  ASSERT_THAT(away.agentRows(), SizeIs(1));
  EXPECT_FALSE(away.agentRows()[0].archive);
  EXPECT_TRUE(away.agentRows()[0].paused);
  EXPECT_EQ(away.agentRows()[0].statusWhy, "why");
  EXPECT_EQ(away.agentRows()[0].owedWork, 2);
  EXPECT_EQ(idsOf(away.archived()), (Strings{"c9", "guest:g1"}));
  const DirectoryArchived& guest = away.archived()[1];
  EXPECT_EQ(guest.kind, "guest");
  EXPECT_EQ(guest.title, "Gus");
  EXPECT_EQ(guest.spaceID, "g1");
  EXPECT_EQ(guest.archiveVersion, "v9");
  EXPECT_EQ(away.placeable(), d.placeable());
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const Directory again = away.archiving({"guest:g1"}, {}, {{"guest:g1", confirmed}});
  EXPECT_EQ(again.archived(), away.archived());
}

class DirectoryReadOperations : public testing::ToolClientTest {
 protected:
  ChatAPI chat{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
               std::nullopt};
  CapsAPI caps{tools};
};

TEST_F(DirectoryReadOperations, SendsTheTagAndReadsTheAnswer) {
  EXPECT_TRUE(testing::failureOf<UnexpectedFailure>([&] { (void)chat.directory(""); }));
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a tag of 1 to 40 characters",
                                      "directory_read.cpp")));

  answer("velto_directory", kAnswer);
  const Directory d = chat.directory(std::nullopt);
  EXPECT_EQ(onlyBody("velto_directory"), "{}");
  EXPECT_EQ(d, sample());
  EXPECT_EQ(core.lastRequest().header("x-velto-journey"), "chat.list");
  (void)chat.directory("work");
  EXPECT_EQ(lastBody("velto_directory"), R"({"tag":"work"})");
  (void)caps.directory();
  EXPECT_EQ(lastBody("velto_directory"), "{}");
  EXPECT_FALSE(core.lastRequest().header("x-velto-journey"));

  answer("velto_directory", R"({"people":{}})");
  const auto error = testing::failureOf<VeltoError>([&] { (void)caps.directory(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, VeltoError::Code::unreadable);
}

}  // namespace
}  // namespace velto
