#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/stop_mode.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using testing::SpacesAPITest;
using testing::failureOf;
using testing::toolPath;

constexpr const char* kFile = "VeltoClient/space_invitation_operations.cpp";

std::string token(std::size_t length) {
  return std::string(SpacesSettings::defaultJoinTokenPrefix) + std::string(length - 4, 'x');
}

TEST_F(SpacesAPITest, SendsEachInvitationAndJoiningInputObject) {
  core.onPrefix("POST", "/agent/api/v1/",
                Reply::json(R"({"people":[],"status":"joined","spaceId":"s1","space":{"id":"s1"}})"));
  const std::string link2000 = std::string(2000, 'l');
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"invitations", [&] { (void)api.invitations(); }, "velto_invite_list", "{}"},
      {"invite by mail", [&] { (void)api.inviteEmail("s1", " \n ann@example.org\t", "k_1-A"); },
       "velto_space_invite",
       R"({"clientRequestKey":"k_1-A","email":"ann@example.org","spaceId":"s1"})"},
      {"invite by user id", [&] { (void)api.inviteUserID("s1", " u1", "k"); }, "velto_space_invite",
       R"({"clientRequestKey":"k","spaceId":"s1","userId":" u1"})"},
      {"candidates", [&] { (void)api.inviteCandidates("s1"); }, "velto_space_invite_candidates",
       R"({"spaceId":"s1"})"},
      {"cancel", [&] { (void)api.cancel("i1"); }, "velto_invite_cancel", R"({"inviteId":"i1"})"},
      {"make admin", [&] { (void)api.setMember({.spaceID = "s1", .userID = "u1", .role = "admin"}); }, "velto_space_member_set",
       R"({"role":"admin","spaceId":"s1","userId":"u1"})"},
      {"take out", [&] { (void)api.setMember({.spaceID = "s1", .userID = "u1", .remove = true}); },
       "velto_space_member_set", R"({"remove":true,"spaceId":"s1","userId":"u1"})"},
      {"join by a link of 2,000 with blanks", [&] { (void)api.join("  " + link2000 + "\n"); },
       "velto_space_join", R"({"link":")" + link2000 + R"("})"},
      {"accept a join token of 60", [&] { (void)api.acceptJoin(token(60)); }, "velto_join_accept",
       R"({"token":")" + token(60) + R"("})"},
      {"accept an invitation", [&] { (void)api.answer("i1", true); }, "velto_invite_answer",
       R"({"accept":true,"inviteId":"i1"})"},
      {"decline an invitation", [&] { (void)api.answer("i1", false); }, "velto_invite_answer",
       R"({"accept":false,"inviteId":"i1"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SpacesAPITest, RefusesBrokenInvitationAndJoiningArgumentsBeforeSending) {
  const auto none = std::nullopt;
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"mail to a bad space", [&] { (void)api.inviteEmail("s 1", "a@b.c", "k"); },
       "a space is named by its id"},
      {"mail of two characters in blanks", [&] { (void)api.inviteEmail("s1", "  ab  ", "k"); },
       "an email"},
      {"mail of 255", [&] { (void)api.inviteEmail("s1", std::string(255, 'm'), "k"); }, "an email"},
      {"key of 201", [&] { (void)api.inviteEmail("s1", "a@b.c", std::string(201, 'k')); },
       "a request key of letters, digits, - and _"},
      {"key with a dot", [&] { (void)api.inviteUserID("s1", "u1", "k.1"); },
       "a request key of letters, digits, - and _"},
      {"empty user id", [&] { (void)api.inviteUserID("s1", "", "k"); }, "someone, by their user id"},
      {"user id of 201", [&] { (void)api.setMember({.spaceID = "s1",
                                                    .userID = std::string(201, 'u'),
                                                    .role = "admin"}); },
       "someone, by their user id"},
      {"neither role nor removal", [&] { (void)api.setMember({.spaceID = "s1", .userID = "u1",
                                                              .role = none}); },
       "a role, or taking them out"},
      {"role and removal", [&] { (void)api.setMember({.spaceID = "s1", .userID = "u1",
                                                      .role = "member", .remove = true}); },
       "a role, or taking them out"},
      {"another role", [&] { (void)api.setMember({.spaceID = "s1", .userID = "u1", .role = "Admin"}); }, "admin or member"},
      {"candidates of a bad space", [&] { (void)api.inviteCandidates(""); },
       "a space is named by its id"},
      {"cancel a bad invitation", [&] { (void)api.cancel("i 1"); },
       "an invitation is named by its id"},
      {"a blank link", [&] { (void)api.join(" \n "); }, "a space's link"},
      {"a link of 2,001", [&] { (void)api.join(std::string(2001, 'l')); }, "a space's link"},
      {"a token with a blank in front", [&] { (void)api.acceptJoin(" " + token(20)); },
       "a mailed join link's token"},
      {"a token of 61", [&] { (void)api.acceptJoin(token(61)); }, "a mailed join link's token"},
      {"a token of another prefix", [&] { (void)api.acceptJoin("abc_123"); },
       "a mailed join link's token"},
      {"answer a bad invitation", [&] { (void)api.answer("", true); },
       "an invitation is named by its id"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(SpacesAPITest, JoinTokenPrefixIsASetting) {
  answer("velto_join_accept", R"({"status":"joined","spaceId":"s1"})");
  api.settings.joinTokenPrefix = "abc_";
  EXPECT_EQ(api.acceptJoin("abc_123"), (SpaceJoined{"joined", "s1"}));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.acceptJoin(token(20)); }));

  for (const char* prefix : {"ab_", "Abc_", "abcd", "ab1_", ""}) {
    SCOPED_TRACE(prefix);
    api.settings.joinTokenPrefix = prefix;
    EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.acceptJoin(std::string(prefix) + "1"); }));
    EXPECT_THAT(contracts.violations().back(),
                IsViolation(ContractKind::precondition,
                            "a join-token prefix of three lower-case letters and _", kFile));
  }
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_F(SpacesAPITest, InvitationsAreReadLeniently) {
  const std::string id201(201, 'i');
  answer("velto_invite_list", R"({"received":[
    {"id":"i1","boxId":"b1","boxName":" Box ","about":"Why","from":"Ann","invitedBy":7},
    {"id":"i2","spaceId":"s2","boxId":"b2","spaceName":"Team","boxName":"Box"},
    {"id":"i3","spaceId":"s 3","boxId":"b3"},
    {"id":"i1","spaceId":"s9","spaceName":"Again"},
    {"spaceId":"s4"},{"id":"","spaceId":"s4"},{"id":")" + id201 + R"(","spaceId":"s4"},
    {"id":"i 4","spaceId":"s4"},{"id":"i5"},{"id":"i6","spaceId":" "},"i7"]})");
  EXPECT_THAT(api.invitations(),
              ElementsAre(SpaceInvitation{"i1", "b1", "Box", "Why", "Ann", "7"},
                          SpaceInvitation{"i2", "s2", "Team", std::nullopt, std::nullopt, std::nullopt},
                          SpaceInvitation{"i3", "b3", "A space", std::nullopt, std::nullopt, std::nullopt}));
  for (const char* body : {R"({})", R"({"received":{"id":"i1","spaceId":"s1"}})"}) {
    SCOPED_TRACE(body);
    answer("velto_invite_list", body);
    EXPECT_THAT(api.invitations(), IsEmpty());
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SpacesAPITest, AddedAndCancelledTakeTheirDefaults) {
  const struct {
    const char* answer;
    bool added;
    bool cancelled;
  } cases[] = {{"{}", false, true},
               {R"({"added":"true","cancelled":"false"})", false, true},
               {R"({"added":true,"cancelled":false})", true, false},
               {R"({"added":false,"cancelled":true})", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer("velto_space_invite", c.answer);
    answer("velto_invite_cancel", c.answer);
    EXPECT_EQ(api.inviteUserID("s1", "u1", "k"), c.added);
    EXPECT_EQ(api.cancel("i1"), c.cancelled);
  }
  // A refused cancel is a failure, never a withdrawn invitation.
  core.on("POST", toolPath("velto_invite_cancel"),
          Reply::json(R"({"error":{"code":"not_allowed","message":"Not yours."}})", 403));
  const auto failure = failureOf<VeltoError>([&] { (void)api.cancel("i1"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::notAllowed);
}

TEST_F(SpacesAPITest, CandidatesFallBackToVisibleContactsOnlyForAnUnknownTool) {
  answer("velto_space_invite_candidates", R"({"people":[{"userId":"u1","name":"Ann"},
    {"userId":"u1","name":"Ann again"},{"name":"No id"},{"userId":"u2","name":"Bo","hidden":true}]})");
  auto people = api.inviteCandidates("s1");
  ASSERT_EQ(people.size(), 2u);
  EXPECT_EQ(people[0].name, "Ann");
  EXPECT_EQ(people[1].id, "u2");

  core.on("POST", toolPath("velto_space_invite_candidates"),
          Reply::json(R"({"error":{"code":"unknown_tool","message":"No such tool."}})", 404));
  answer("velto_contacts", R"({"contacts":[{"userId":"u1","name":"Ann"},
    {"userId":"u2","name":"Bo","hidden":true},{"userId":"u3","name":"Cy","hidden":false}]})");
  core.clearRequests();
  people = api.inviteCandidates("s1");
  ASSERT_EQ(people.size(), 2u);
  EXPECT_EQ(people[0].id, "u1");
  EXPECT_EQ(people[1].id, "u3");
  EXPECT_EQ(lastBody("velto_contacts"), "{}");
  EXPECT_EQ(core.requestCount(), 2u);

  answer("velto_contacts", R"({"contacts":{}})");
  EXPECT_THAT([&] { (void)api.inviteCandidates("s1"); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_contacts")));

  // Any other failure, the unreadable one among them, asks for no contacts.
  for (const auto& reply : {Reply::json(R"({"people":{}})"),
                            Reply::json(R"({"error":{"code":"not_allowed","message":"No."}})", 403)}) {
    core.on("POST", toolPath("velto_space_invite_candidates"), reply);
    core.clearRequests();
    EXPECT_THROW((void)api.inviteCandidates("s1"), VeltoError);
    EXPECT_EQ(onlyRequest().path, toolPath("velto_space_invite_candidates"));
  }
  answer("velto_space_invite_candidates", R"({"people":{}})");
  EXPECT_THAT([&] { (void)api.inviteCandidates("s1"); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_invite_candidates")));
}

TEST_F(SpacesAPITest, JoiningReadsTheStatusAndSpace) {
  answer("velto_space_join", R"({"status":" asked ","spaceId":7})");
  EXPECT_EQ(api.join("https://example.org/j/1"), (SpaceJoined{"asked", "7"}));
  answer("velto_join_accept", R"({"status":"joined","spaceId":"s1"})");
  EXPECT_EQ(api.acceptJoin(token(10)), (SpaceJoined{"joined", "s1"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  for (const char* body : {R"({"spaceId":"s1"})", R"({"status":"joined","spaceId":" "})"}) {
    SCOPED_TRACE(body);
    answer("velto_space_join", body);
    answer("velto_join_accept", body);
    EXPECT_THAT([&] { (void)api.join("l"); }, ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_join")));
    EXPECT_THAT([&] { (void)api.acceptJoin(token(10)); },
                ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_join_accept")));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // The server answered, but the person is not in the space: what it says happened is
  // returned, and nothing stops.
  answer("velto_join_accept", R"({"status":"asked","spaceId":"s1"})");
  core.clearRequests();
  EXPECT_EQ(api.acceptJoin(token(10)), (SpaceJoined{"asked", "s1"}));
  EXPECT_EQ(onlyBody("velto_join_accept"), R"({"token":")" + token(10) + R"("})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
  testing::expectNoStop([&] { (void)api.acceptJoin(token(10)); });
}

TEST_F(SpacesAPITest, AnsweringAnInvitationGivesTheSpaceOnlyWhenAccepted) {
  answer("velto_invite_answer", R"({"space":{"id":" s1 "}})");
  EXPECT_THAT(api.answer("i1", true), Optional(std::string("s1")));
  EXPECT_EQ(api.answer("i1", false), std::nullopt);
  answer("velto_invite_answer", R"({"space":"s1"})");
  EXPECT_EQ(api.answer("i1", false), std::nullopt);
  EXPECT_THAT([&] { (void)api.answer("i1", true); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_invite_answer")));
}

}  // namespace
}  // namespace velto
