#include "client/directory/directory_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string spaceJSON(const std::string& extra) {
  return R"({"spaceId":"s1","name":"Team")" + (extra.empty() ? "" : "," + extra) + "}";
}

TEST(DirectorySpace, ReadsPartsLeniently) {
  ScopedContractRecorder contracts;
  const JSONValue value = JSONValue::parse(spaceJSON(R"("parts":[
      {"discussionId":42,"title":"  ","unread":3},
      {"discussionId":1.5},{"discussionId":" "},{"discussionId":true},{},7,
      {"discussionId":"42","title":"again"},
      {"discussionId":"d2","title":"Plans","waiting":"2"}],
    "unfolded":true,"muted":"yes","news":-3,"mixed":true,
    "rowKey":"space:s1","archiveKey":"space:s1",
    "archive":{"archiveVersion":"v3","archivedAt":12},
    "org":{"id":"o1","name":"Acme"},"host":{"name":"no id"})"));
  const auto space = DirectorySpace::read(value);
  ASSERT_TRUE(space);
  EXPECT_EQ(space->id(), "s1");
  ASSERT_EQ(space->parts.size(), 2u);
  EXPECT_EQ(space->parts[0].id, "42");
  EXPECT_EQ(space->parts[0].title, "A discussion");
  EXPECT_EQ(space->parts[0].tally.unread, 3);
  EXPECT_EQ(space->parts[1].title, "Plans");
  EXPECT_EQ(space->parts[1].tally.waiting, 2);
  EXPECT_TRUE(space->unfolded);
  EXPECT_FALSE(space->muted);
  EXPECT_EQ(space->news, 0);
  EXPECT_TRUE(space->mixed);
  EXPECT_EQ(space->rowKey, "space:s1");
  ASSERT_TRUE(space->archive);
  EXPECT_EQ(space->archive->version, "v3");
  EXPECT_FALSE(space->archive->archivedAt);
  ASSERT_TRUE(space->org);
  EXPECT_EQ(space->org->name, "Acme");
  EXPECT_FALSE(space->host);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectorySpace, NeedsItsCountsRowAndDropsBadKeys) {
  ScopedContractRecorder contracts;
  EXPECT_FALSE(DirectorySpace::read(JSONValue::parse(R"({"name":"Team","rowKey":"space:a"})")));
  EXPECT_FALSE(DirectorySpace::read(JSONValue::parse("[]")));
  EXPECT_FALSE(DirectorySpace::read(std::nullopt));
  const auto space = DirectorySpace::read(JSONValue::parse(spaceJSON(
      R"("parts":{"discussionId":"d"},"rowKey":"space:)" + std::string(75, 'a') +
      R"(","archiveKey":"guest:)" + std::string(74, 'b') +
      R"(","archive":{"archiveVersion":")" + std::string(81, 'v') + R"("})")));
  ASSERT_TRUE(space);
  EXPECT_THAT(space->parts, IsEmpty());
  EXPECT_FALSE(space->rowKey);
  EXPECT_EQ(space->archiveKey, "guest:" + std::string(74, 'b'));
  EXPECT_FALSE(space->archive);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryListedArchive, ReadsOnlyWithAVersion) {
  ScopedContractRecorder contracts;
  const struct {
    const char* json;
    std::optional<std::string> version;
    bool timed;
  } cases[] = {
      {R"({"archivedAt":"2024-05-01T08:00:00Z"})", std::nullopt, false},
      {R"({"archiveVersion":"  "})", std::nullopt, false},
      {R"({"archiveVersion":17,"archivedAt":"2024-05-01T08:00:00Z"})", "17", true},
      {R"({"archiveVersion":" v1 ","archivedAt":false})", "v1", false},
      {R"("v1")", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto archive = DirectoryListedArchive::read(JSONValue::parse(c.json));
    ASSERT_EQ(archive.has_value(), c.version.has_value());
    if (!archive) continue;
    EXPECT_EQ(archive->version, *c.version);
    EXPECT_EQ(archive->archivedAt.has_value(), c.timed);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryPerson, ReadsByConversationOrSpace) {
  ScopedContractRecorder contracts;
  const struct {
    const char* json;
    std::optional<std::string> id;  // none: unreadable
    bool hasSpace;
  } cases[] = {
      {R"({"name":"Ann","conversationId":"c1","spaceId":"s1"})", "c1", false},
      {R"({"name":"Ann","spaceId":"s1"})", "s1", true},
      {R"({"name":"Ann"})", std::nullopt, false},
      {R"({"conversationId":"c1"})", std::nullopt, false},
      {R"({"name":" ","conversationId":"c1"})", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto person = DirectoryPerson::read(JSONValue::parse(c.json));
    ASSERT_EQ(person.has_value(), c.id.has_value());
    if (!person) continue;
    EXPECT_EQ(person->id(), *c.id);
    EXPECT_EQ(person->spaceID.has_value(), c.hasSpace);
  }
  const auto person = DirectoryPerson::read(JSONValue::parse(
      R"({"name":"Ann","conversationId":"c1","rowKey":"guest:abc","archiveKey":"guest:abc",
          "picture":{"key":"AAAAAAAAAAAAAAAAAAAAAA","url":"/api/v1/pictures/h1"},
          "unread":"4","markedUnread":1,"waiting":2,"news":5,"introduced":true})"));
  ASSERT_TRUE(person);
  EXPECT_FALSE(person->rowKey);  // a guest key is not placeable
  EXPECT_EQ(person->archiveKey, "guest:abc");
  EXPECT_EQ(person->unread, 4);
  EXPECT_FALSE(person->markedUnread);
  EXPECT_TRUE(person->showsUnread());
  ASSERT_TRUE(person->picture);
  EXPECT_EQ(person->picture->path, "/api/v1/pictures/h1");
  EXPECT_EQ(person->withPictureFromKey().picture->path,
            "/api/v1/pictures/AAAAAAAAAAAAAAAAAAAAAA");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryPerson, MarkingClearsNewsOnlyWhenNothingShowsUnread) {
  ScopedContractRecorder contracts;
  const DirectoryPerson person(std::nullopt, "c1", std::nullopt, std::nullopt, "Ann",
                               std::nullopt, false, 0, false, std::nullopt, "person:p1", true, 1,
                               3, std::nullopt, std::nullopt);
  const DirectoryPerson unread = person.marking(0, true);
  EXPECT_TRUE(unread.markedUnread);
  EXPECT_EQ(unread.news, 3);
  const DirectoryPerson read = unread.marking(0, false);
  EXPECT_FALSE(read.markedUnread);
  EXPECT_EQ(read.news, 0);
  EXPECT_EQ(read.waiting, 1);
  EXPECT_TRUE(read.muted);
  EXPECT_EQ(person.marking(2, false).news, 3);
  EXPECT_EQ(person.withPictureFromKey(), person);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  (void)person.marking(-1, false);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a count", "DirectoryRows"),
                          IsViolation(ContractKind::precondition, "a person, with counts",
                                      "DirectoryRows")));
}

TEST(DirectoryAgent, ReadsAndWritesItsLine) {
  ScopedContractRecorder contracts;
  const std::string base = R"("agentId":"a1","handle":"scout","conversationId":"c9")";
  const struct {
    std::string extra;
    std::string line;
  } cases[] = {
      {"", ""},
      {R"(,"twoWay":"no")", ""},
      {R"(,"twoWay":false)", "Updates only"},
      {R"(,"purpose":"Finds things")", "Finds things"},
      {R"(,"purpose":"Finds things","preview":"Found it")", "Found it"},
      {R"(,"paused":true,"preview":"Found it","twoWay":false)",
       "Paused \u00B7 Updates only"},
      {R"(,"preview":"Found it","twoWay":false)", "Found it \u00B7 Updates only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    const auto agent = DirectoryAgent::read(JSONValue::parse("{" + base + c.extra + "}"));
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->line(), c.line);
  }
  for (const char* missing : {R"({"handle":"h","conversationId":"c"})",
                              R"({"agentId":"a","conversationId":"c"})",
                              R"({"agentId":"a","handle":"h"})"}) {
    EXPECT_FALSE(DirectoryAgent::read(JSONValue::parse(missing))) << missing;
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryAgent, ResumingClearsThePauseDetailsAndCountsKeepThem) {
  ScopedContractRecorder contracts;
  const auto agent = DirectoryAgent::read(JSONValue::parse(
      R"({"agentId":"a1","handle":"scout","conversationId":"c9","paused":true,
          "statusWhy":"Out of budget","owedWork":"2","legacyPauseReady":true,"unread":4,
          "news":1,"rowKey":"agent:a1"})"));
  ASSERT_TRUE(agent);
  const DirectoryAgent stillPaused = agent->marking(true);
  EXPECT_EQ(stillPaused, *agent);
  const DirectoryAgent resumed = agent->marking(false);
  EXPECT_FALSE(resumed.paused);
  EXPECT_FALSE(resumed.statusWhy);
  EXPECT_EQ(resumed.owedWork, 0);
  EXPECT_FALSE(resumed.legacyPauseReady);
  EXPECT_EQ(resumed.unread, 4);
  const DirectoryAgent read = agent->marking(std::int64_t{0}, std::int64_t{0});
  EXPECT_EQ(read.unread, 0);
  EXPECT_EQ(read.news, 0);
  EXPECT_EQ(read.statusWhy, "Out of budget");
  EXPECT_EQ(read.owedWork, 2);
  EXPECT_TRUE(read.legacyPauseReady);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryVelto, ReadsTheProductRow) {
  ScopedContractRecorder contracts;
  EXPECT_FALSE(DirectoryVelto::read(JSONValue::parse(R"({"unread":3})")));
  EXPECT_FALSE(DirectoryVelto::read(std::nullopt));
  const auto velto = DirectoryVelto::read(JSONValue::parse(
      R"({"conversationId":"c0","unread":"3","waiting":-1,"markedUnread":true,
          "preview":" hi ","muted":true,"news":2.5})"));
  ASSERT_TRUE(velto);
  EXPECT_EQ(*velto, DirectoryVelto("c0", 3, 0, true, "hi", true, 0));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
