/*
 * Checks how one person of a space is read from JSON: what is trimmed, what falls back to a
 * default and what makes the whole person unreadable. The tests wrap their members in an object
 * through readPerson, and several share kAccess as a complete access part. Reading and making
 * differ in one way that matters: read() quietly drops an access that doesn't belong, while make()
 * reports it as a broken precondition.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/spaces/space_person.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both halves are present, which access needs to be readable. "canAskYours" has a heading and no
// agents, so a heading is enough for that half.
const std::string kAccess = R"("access":{"canAskYours":{"heading":"They can ask"},
    "letsYouAsk":{"heading":"You can ask","agents":[{"agentId":"a9","name":"Scout","level":"here"}]}})";

std::optional<SpacePerson> readPerson(const std::string& members) {
  return SpacePerson::read(JSONValue::parse("{" + members + "}"));
}

TEST(SpacePerson, ReadsEveryMember) {
  ScopedContractRecorder contracts;
  // Agent ids are trimmed and whole numbers become text. Blanks, the fraction, the boolean, null
  // and the object are dropped. Repeats stay, so nine entries give "a1", "7", "a1".
  const auto person = readPerson(R"("userId":" u1 ","name":" Ann ","role":"admin",
      "agentIds":[" a1 ",7,""," ",2.5,true,null,{"id":"a2"},"a1"],
      "picture":{"key":"AAAAAAAAAAAAAAAAAAAAAA","url":"/api/v1/pictures/p1"},)" + kAccess);
  ASSERT_TRUE(person);
  EXPECT_EQ(person->id, "u1");
  EXPECT_EQ(person->name, "Ann");
  EXPECT_TRUE(person->admin);
  EXPECT_FALSE(person->you);
  EXPECT_FALSE(person->guest);
  EXPECT_THAT(person->agentIDs, ElementsAre("a1", "7", "a1"));
  EXPECT_EQ(person->picture, PersonPicture::make("AAAAAAAAAAAAAAAAAAAAAA", "/api/v1/pictures/p1"));
  ASSERT_TRUE(person->access);
  EXPECT_EQ(person->access->letsYouAsk.heading, "You can ask");
  EXPECT_EQ(person->access->letsYouAsk.agents.size(), 1u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpacePerson, NeedsAnIdentifierAndDefaultsTheRest) {
  // An inner space, 201 characters, a missing id or a boolean each make the person unreadable; a
  // name alone doesn't help.
  for (const std::string& members : {std::string(R"("userId":"u 1")"),
                                     R"("userId":")" + std::string(201, 'u') + "\"",
                                     std::string(R"("name":"Ann")"), std::string(R"("userId":true)")}) {
    SCOPED_TRACE(members);
    EXPECT_EQ(readPerson(members), std::nullopt);
  }
  EXPECT_EQ(SpacePerson::read(JSONValue::parse(R"("u1")")), std::nullopt);

  // An id of 200 characters is the longest accepted. The other members have the wrong type or, for
  // the picture, a key that can't be used; each falls back to its default without costing the
  // person.
  const auto bare = readPerson(R"("userId":")" + std::string(200, 'u') +
                               R"(","you":1,"guest":"true","agentIds":"a1","picture":{"key":"short","url":"/api/v1/pictures/p1"})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare, (SpacePerson{.id = std::string(200, 'u'), .name = "Someone"}));
}

TEST(SpacePerson, IsAnAdminOnlyForTheExactRole) {
  // The role is compared as it stands, without the trimming that ids and names get, so " admin"
  // with a blank is no admin.
  const struct {
    const char* role;
    bool admin;
  } roles[] = {{R"("admin")", true}, {R"("Admin")", false}, {R"(" admin")", false},
               {R"("member")", false}, {R"(true)", false}};
  for (const auto& r : roles) {
    SCOPED_TRACE(r.role);
    const auto person = readPerson(R"("userId":"u1","role":)" + std::string(r.role));
    ASSERT_TRUE(person);
    EXPECT_EQ(person->admin, r.admin);
  }
}

TEST(SpacePerson, SaysAccessOnlyOfSomeoneElseWhoIsNoGuest) {
  ScopedContractRecorder contracts;
  const struct {
    const char* name;
    const char* flags;
    bool access;
  } cases[] = {
      {"someone else", R"("you":false,"guest":false)", true},
      {"the person asking", R"("you":true)", false},
      {"a guest", R"("guest":true)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto person = readPerson(R"("userId":"u1",)" + std::string(c.flags) + "," + kAccess);
    ASSERT_TRUE(person);
    EXPECT_EQ(person->access.has_value(), c.access);
  }
  // Without "letsYouAsk" the access can't be read; it is dropped whole and the person stays.
  const auto unreadable = readPerson(R"("userId":"u1","access":{"canAskYours":{"heading":"H"}})");
  ASSERT_TRUE(unreadable);
  EXPECT_EQ(unreadable->access, std::nullopt);
  // Checked before the two make() calls below, which break rules on purpose, so a report from
  // read() can't hide among theirs.
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Taken from a person who may have access, then put on a guest, so that the guest flag is what
  // breaks the rule.
  const auto access = readPerson(R"("userId":"u1",)" + kAccess)->access;
  (void)SpacePerson::make({.id = "u1", .name = "Ann", .guest = true, .access = access});
  (void)SpacePerson::make({.id = "", .name = "Ann"});
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "access is said only of someone else who is no guest",
                                      "VeltoClient/space_person.cpp"),
                          IsViolation(ContractKind::precondition, "a person has an id and a name",
                                      "VeltoClient/space_person.cpp")));
}

}  // namespace
}  // namespace velto
