/*
 * Scripts tool answers on the fixture, calls the acting methods of CollaborationAPI and compares
 * what was sent or what came back. Most tests are tables of named lambdas, run in a loop or handed
 * to helpers such as expectSends and expectRefusedBeforeSending. An answer has to be registered
 * before the call that uses it, and a later answer for the same tool takes the place of the
 * earlier one. Broken arguments, unreadable answers and a settings answer for another account each
 * fail in their own way, and the tests keep the three apart.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "client/collaboration/collaboration_api.h"
#include "tests/client/collaboration/collaboration_test_support.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::kCapID;
using testing::kContextID;
using testing::kOwnerID;
using testing::kSpaceID;
using testing::unreadableAs;

constexpr const char* kFile = "VeltoClient/collaboration_api_acting.cpp";
// The accepted shape is "msg-" followed by 32 lower-case hex digits. The same digits with
// upper-case letters are refused below, both as an argument of request and as the receipt of
// personAsk.
constexpr const char* kRequest = "msg-0123456789abcdef0123456789abcdef";
// The participation, repositories and suggestions calls take this 26-character form, while
// CollaborationScope::space takes the UUID kSpaceID. The two do not stand in for each other:
// passing kSpaceID to suggestions is one of the refused cases.
constexpr const char* kSpaceULID = "01ARZ3NDEKTSV4RRFFQ69G5FAV";

using CollaborationActingTest = testing::ToolAPITest<CollaborationAPI>;

// Only the owner varies. The policy revision stays 3, which the owner test reads back after
// sending revision 2, so changing it here breaks that test.
std::string settingsAnswer(const std::string& owner = kOwnerID) {
  // The raw literal ends in an opening quote, so the owner lands inside a JSON string. It is
  // spliced in unescaped and must hold no quote or backslash.
  return R"({"schema":"velto-collaboration-settings/v2","owner_id":")" + owner +
         R"(","enabled":true,"policy_revision":3,"consultation":{"enabled":false,)"
         R"("hard_root_token_limit":100,"daily_token_target":null,"limits":{"maximum_duration_ms":1,)"
         R"("maximum_sdk_turns":1,"maximum_output_tokens":1,"maximum_concurrent_per_recipient":1,)"
         R"("maximum_admissions_per_30_minutes":1},"serving":{"kind":"inherit"}},)"
         R"("route_inventory":{"schema":"velto-collaboration-route-inventory/v2","routes":[],)"
         R"("coverage":{"complete":false}}})";
}

// Each case pairs a call with the tool it must reach and the exact body text. Object keys are
// expected in alphabetical order, whatever the order of the arguments. An optional left at nullopt
// drops its key instead of sending null: participation without a value sends only spaceId, while
// false sends "enabled":false.
TEST_F(CollaborationActingTest, SendsEachOperationsInput) {
  // The same answer serves the plain read and the change to false. Its "enabled":true therefore
  // says nothing about the change, and only the body sent is under test here.
  answer("velto_collaboration_participation", std::string(R"({"spaceId":")") + kSpaceULID + R"(","enabled":true})");
  answer("velto_collaboration_repositories", R"({"repositories":[]})");
  answer("velto_collaboration_privacy", "{}");
  // The requestId has to be the one asked for, since a receipt for another request does not read.
  answer("velto_collaboration_request",
         std::string(R"({"schema":"velto-collaboration-request/v1","requestId":")") + kRequest + R"(","text":"t"})");
  answer("velto_collaboration_log", R"({"schema":"velto-collaboration-log/v1","entries":[]})");
  answer("velto_collaboration_person_ask", std::string(R"({"requestId":")") + kRequest + "\"}");
  answer("velto_collaboration_suggestions", R"({"attached":[],"suggested":[]})");
  answer("velto_collaboration_settings", settingsAnswer());
  // These two texts are the wire forms of the scopes passed below. They are spliced unquoted into
  // the expected bodies because a scope travels as an object, not as a string.
  const std::string fleet = R"({"kind":"fleet"})";
  const std::string space = std::string(R"({"kind":"space","sharedId":")") + kSpaceID + "\"}";
  // Some rows fix a translation, not just a copy. The log flag everything becomes
  // "filter":"everything" or "filter":"updates", its limits 1 and 100 are the two ends of the
  // accepted range, and the question keeps its two leading spaces. A settings patch also carries
  // the schema name and the expected owner and revision beside the changed fields.
  const testing::SendCase cases[] = {
      {"participation", [&] { (void)api.participation(kSpaceULID, std::nullopt); }, "velto_collaboration_participation",
       std::string(R"({"spaceId":")") + kSpaceULID + "\"}"},
      {"participation set", [&] { (void)api.participation(kSpaceULID, false); }, "velto_collaboration_participation",
       std::string(R"({"enabled":false,"spaceId":")") + kSpaceULID + "\"}"},
      {"list with a repository", [&] { (void)api.repositories(kSpaceULID, "list", "r1"); },
       "velto_collaboration_repositories",
       std::string(R"({"operation":"list","repoId":"r1","spaceId":")") + kSpaceULID + "\"}"},
      {"attach", [&] { (void)api.repositories(kSpaceULID, "attach", "r1"); }, "velto_collaboration_repositories",
       std::string(R"({"operation":"attach","repoId":"r1","spaceId":")") + kSpaceULID + "\"}"},
      {"privacy with a scope", [&] { api.privacy(kContextID, std::nullopt, CollaborationScope::fleet()); },
       "velto_collaboration_privacy", std::string(R"({"contextId":")") + kContextID + R"(","scope":)" + fleet + "}"},
      {"privacy alone", [&] { api.privacy(kContextID, true, std::nullopt); }, "velto_collaboration_privacy",
       std::string(R"({"contextId":")") + kContextID + R"(","private":true})"},
      {"request", [&] { (void)api.request(kRequest); }, "velto_collaboration_request",
       std::string(R"({"requestId":")") + kRequest + "\"}"},
      {"log of updates", [&] {
         (void)api.log({.scope = CollaborationScope::space(kSpaceID),
                        .contextID = kContextID,
                        .ownerID = kOwnerID,
                        .everything = false,
                        .limit = 100});
       },
       "velto_collaboration_log",
       std::string(R"({"contextId":")") + kContextID + R"(","filter":"updates","limit":100,"ownerId":")" + kOwnerID +
           R"(","scope":)" + space + "}"},
      {"log of everything", [&] {
         (void)api.log({.scope = CollaborationScope::fleet(),
                        .contextID = kContextID,
                        .ownerID = kOwnerID,
                        .everything = true,
                        .cursor = "c",
                        .limit = 1});
       },
       "velto_collaboration_log",
       std::string(R"({"contextId":")") + kContextID + R"(","cursor":"c","filter":"everything","limit":1,"ownerId":")" +
           kOwnerID + R"(","scope":)" + fleet + "}"},
      {"ask", [&] { (void)api.personAsk(CollaborationScope::fleet(), kContextID, "  Are you there?", "key-0001"); },
       "velto_collaboration_person_ask",
       std::string(R"({"contextId":")") + kContextID + R"(","key":"key-0001","scope":)" + fleet +
           R"(,"text":"  Are you there?"})"},
      {"suggestions", [&] { (void)api.suggestions(kSpaceULID); }, "velto_collaboration_suggestions",
       std::string(R"({"spaceId":")") + kSpaceULID + "\"}"},
      {"settings", [&] { (void)api.settings(); }, "velto_collaboration_settings", "{}"},
      {"patch", [&] { (void)api.patchSettings(kOwnerID, 3, {{"enabled", JSONValue(false)}}); },
       "velto_collaboration_settings",
       std::string(R"({"expected_owner_id":")") + kOwnerID +
           R"(","expected_policy_revision":3,"patch":{"enabled":false},"schema":"velto-collaboration-settings/v2"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Every row breaks one precondition and names the text its refusal must carry. Many sit one step
// outside a bound or differ only in letter case, so loosening a check by one shows up here. Rows
// with several valid arguments keep the others correct, so that the named check is the one that
// answers.
TEST_F(CollaborationActingTest, RefusesBrokenPreconditionsWithoutSending) {
  const CollaborationScope fleet = CollaborationScope::fleet();
  // The space id ending in O has the right 26 characters and fails on the letter alone, while the
  // one of 25 fails on length. The key "key-001" has 7 characters, one fewer than the "key-0001"
  // that is accepted elsewhere. A question of only spaces and a line break counts as empty,
  // although leading spaces before real words are kept.
  const testing::RefusedCase cases[] = {
      {"a space id in lower case", [&] { (void)api.participation("01arz3ndektsv4rrffq69g5fav", true); },
       "an actual Zaru Space ID"},
      {"a space id of 25", [&] { (void)api.suggestions("01ARZ3NDEKTSV4RRFFQ69G5FA"); }, "an actual Zaru Space ID"},
      {"a space id with an O", [&] { (void)api.repositories("01ARZ3NDEKTSV4RRFFQ69G5FAO", "list", std::nullopt); },
       "an actual Zaru Space ID"},
      {"a space scope's UUID", [&] { (void)api.suggestions(kSpaceID); }, "an actual Zaru Space ID"},
      {"attach without a repository", [&] { (void)api.repositories(kSpaceULID, "attach", std::nullopt); },
       "one explicit repository operation"},
      {"another operation", [&] { (void)api.repositories(kSpaceULID, "move", "r"); }, "one explicit repository operation"},
      {"a repository of 1001", [&] { (void)api.repositories(kSpaceULID, "detach", std::string(1001, 'r')); },
       "a bounded exact repository ID"},
      {"privacy with no choice", [&] { api.privacy(kContextID, std::nullopt, std::nullopt); },
       "one exact explicit owner privacy choice"},
      {"a request in upper-case hex", [&] { (void)api.request("msg-0123456789ABCDEF0123456789abcdef"); },
       "an exact saved collaboration request"},
      {"a log of 0",
       [&] {
         (void)api.log(
             {.scope = fleet, .contextID = kContextID, .ownerID = kOwnerID, .everything = true, .limit = 0});
       },
       "one exact work context and its owner"},
      {"a log of 101",
       [&] {
         (void)api.log(
             {.scope = fleet, .contextID = kContextID, .ownerID = kOwnerID, .everything = true, .limit = 101});
       },
       "one exact work context and its owner"},
      {"an ask in a cap", [&] { (void)api.personAsk(CollaborationScope::cap(kCapID), kContextID, "q", "key-0001"); },
       "a Space or the person's fleet"},
      {"an ask of a context that is no UUID", [&] { (void)api.personAsk(fleet, "c", "q", "key-0001"); },
       "one exact work context"},
      {"an ask of spaces", [&] { (void)api.personAsk(fleet, kContextID, " \n ", "key-0001"); }, "a bounded question"},
      {"an ask of 16001 units", [&] { (void)api.personAsk(fleet, kContextID, std::string(16001, 'q'), "key-0001"); },
       "a bounded question"},
      {"a key of 7", [&] { (void)api.personAsk(fleet, kContextID, "q", "key-001"); }, "a key made once per send"},
      {"an empty patch", [&] { (void)api.patchSettings(kOwnerID, 3, {}); },
       "a reviewed owner/revision and explicit changed fields"},
      {"revision 0", [&] { (void)api.patchSettings(kOwnerID, 0, {{"enabled", JSONValue(true)}}); },
       "a reviewed owner/revision and explicit changed fields"},
      {"an owner that is no UUID", [&] { (void)api.patchSettings("me", 1, {{"enabled", JSONValue(true)}}); },
       "a reviewed owner/revision and explicit changed fields"},
  };
  expectRefusedBeforeSending(cases, kFile);
  // 16000 UTF-16 code units of an astral letter are 8000 letters: sent.
  answer("velto_collaboration_person_ask", std::string(R"({"requestId":")") + kRequest + "\"}");
  // Each letter takes two UTF-16 units and four UTF-8 bytes, so the text is 16000 units but 32000
  // bytes. A limit counted in bytes would refuse it, and one counted in letters would let twice as
  // much through.
  std::string astral;
  for (int i = 0; i < 8000; ++i) astral += "\U0001D400";
  EXPECT_EQ(api.personAsk(fleet, kContextID, astral, "key-0001"), kRequest);
}

// A well-formed list comes back as plain ids in the order of the answer. The table then feeds
// answers that must be refused as a whole: one bad or repeated element spoils the list and is not
// skipped.
TEST_F(CollaborationActingTest, ReadsAnswers) {
  answer("velto_collaboration_repositories", R"({"repositories":[{"repoId":"a"},{"repoId":"b"}]})");
  EXPECT_THAT(api.repositories(kSpaceULID, "list", std::nullopt), ElementsAre("a", "b"));
  // The answer is a std::string because some rows build theirs at run time. The call is a
  // std::function so that lambdas of different types fit one column; they capture the fixture by
  // reference and must run inside this test.
  struct Case {
    const char* name;
    const char* tool;
    std::string answer;
    std::function<void()> call;
    const char* failure;
  };
  // The ids r0 to r200 all differ, so this list can fail only for its length. That is why its row
  // expects "Space repository attachments" and not the "Space repository IDs" of a duplicate.
  std::string many;
  for (int i = 0; i < 201; ++i) many += (i ? "," : "") + std::string(R"({"repoId":"r)") + std::to_string(i) + "\"}";
  const auto repositories = [&] { (void)api.repositories(kSpaceULID, "list", std::nullopt); };
  const auto participation = [&] { (void)api.participation(kSpaceULID, std::nullopt); };
  const auto ask = [&] { (void)api.personAsk(CollaborationScope::fleet(), kContextID, "q", "key-0001"); };
  // The other space differs from kSpaceULID in its last letter only, W for V. The lower-case
  // spelling of the right space is refused as well, so a space id is compared exactly, unlike the
  // owner UUID in the last test.
  const Case cases[] = {
      {"two equal ids", "velto_collaboration_repositories", R"({"repositories":[{"repoId":"a"},{"repoId":"a"}]})",
       repositories, "Space repository IDs"},
      {"an element without an id", "velto_collaboration_repositories", R"({"repositories":[{"id":"a"}]})",
       repositories, "Space repository IDs"},
      {"an id of 1001", "velto_collaboration_repositories",
       R"({"repositories":[{"repoId":")" + std::string(1001, 'r') + "\"}]}", repositories, "Space repository IDs"},
      {"201 repositories", "velto_collaboration_repositories", R"({"repositories":[)" + many + "]}", repositories,
       "Space repository attachments"},
      {"another space", "velto_collaboration_participation", R"({"spaceId":"01ARZ3NDEKTSV4RRFFQ69G5FAW","enabled":true})",
       participation, "Space collaboration participation"},
      {"the space in lower case", "velto_collaboration_participation",
       R"({"spaceId":"01arz3ndektsv4rrffq69g5fav","enabled":true})", participation, "Space collaboration participation"},
      {"a receipt in upper-case hex", "velto_collaboration_person_ask",
       R"({"requestId":"msg-0123456789ABCDEF0123456789abcdef"})", ask, "collaboration question receipt"},
      {"no receipt", "velto_collaboration_person_ask", "{}", ask, "collaboration question receipt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This replaces the answer of the row before, so it has to come before the call is run by the
    // matcher.
    answer(c.tool, c.answer);
    EXPECT_THAT(c.call, unreadableAs(c.failure));
  }
  // An empty list is a valid answer and must not be confused with a missing or unreadable one.
  answer("velto_collaboration_repositories", R"({"repositories":[]})");
  EXPECT_THAT(api.repositories(kSpaceULID, "list", std::nullopt), IsEmpty());
}

// The answer's body does not matter to privacy, but its status does. Plain text that is no JSON
// passes, while a 404 still throws with the code notFound.
TEST_F(CollaborationActingTest, TakesAnyPrivacyAnswer) {
  core.on("POST", testing::toolPath("velto_collaboration_privacy"), Reply::text("done"));
  EXPECT_NO_THROW(api.privacy(kContextID, false, std::nullopt));
  core.on("POST", testing::toolPath("velto_collaboration_privacy"), Reply::json(R"({"error":"gone"})", 404));
  EXPECT_THAT([&] { api.privacy(kContextID, false, std::nullopt); },
              Throws<VeltoError>(::testing::Field(&VeltoError::code, VeltoError::Code::notFound)));
}

// A change names the owner it was meant for, and the answer's owner is checked against it. Without
// that check, settings of an account that signed in meanwhile would be shown as the result of this
// change.
TEST_F(CollaborationActingTest, GuardsTheOwnerOfAChange) {
  // The answer spells the owner in upper-case hex and still counts as kOwnerID.
  answer("velto_collaboration_settings", settingsAnswer("0F8FAD5B-D9CB-469F-A165-70867728950E"));
  // The caller sends revision 2 and gets 3, so the result carries the revision of the answer and
  // not the one that was expected.
  EXPECT_EQ(api.patchSettings(kOwnerID, 2, {{"enabled", JSONValue(true)}}).revision, 3);
  // kSpaceID serves here as a well-formed UUID of somebody else. The answer is readable in every
  // other way, so the failure can come only from the mismatch of owners.
  answer("velto_collaboration_settings", settingsAnswer(kSpaceID));
  const auto failure = testing::failureOf<VeltoError>(
      [&] { (void)api.patchSettings(kOwnerID, 2, {{"enabled", JSONValue(true)}}); });
  // This has to be an ASSERT, because the lines after it dereference the optional.
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, VeltoError::Code::unauthorized);
  EXPECT_EQ(failure->message, "The signed-in account changed. Reopen this view.");
  EXPECT_EQ(failure->reason, "account_changed");
  // The server answered normally and the client itself raised the error, so there is no HTTP
  // status to report.
  EXPECT_EQ(failure->status, std::nullopt);
}

}  // namespace
}  // namespace velto
