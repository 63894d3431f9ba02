/*
 * Drives the calls that add an agent to spaces against a scripted server and checks both
 * directions: the exact JSON that goes out and how the answer is read. Answers are registered by
 * tool name before the call that needs them. The server records requests, and tests clear that
 * record when they want to look at a later call by itself. Bodies are compared as text, so key
 * order counts, and the expected keys stand in alphabetical order. Bad arguments must fail with
 * nothing recorded, while bad answers fail after the request went out.
 */
#include "client/agents/add_agent_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/conversations/chat_agent_ref.h"
#include "client/conversations/chat_roster.h"
#include "client/spaces/spaces_api.h"
#include "tests/support/stop_mode.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

constexpr const char* kFile = "VeltoClient/add_agent_api.cpp";
// A device id in UUID form; prepareHarness refuses the plain word "studio" in the same position.
constexpr const char* kDevice = "AAAAAAAA-1111-2222-3333-444444444444";

class AddAgentAPITest : public testing::ToolClientTest {
 protected:
  // Members initialize in declaration order, so spaces has to stand before api, which is obtained
  // from it.
  SpacesAPI spaces{tools};
  AddAgentAPI api = spaces.addAgentAPI();
  // Harness id, display name, device id and computer name. The second and fourth end up in the
  // default job text, the first and third in the draft's machine settings.
  AddHarness claude{"claude", "Claude Code", kDevice, "Studio"};
};

TEST_F(AddAgentAPITest, TheSpacesAPIHandsOutTheOperationsBesideItsOwnAddAgent) {
  answer("velto_conversation_agent_add", R"({"added":true,"agent":{"name":"Scout"},"participants":[]})");
  answer("velto_space_agent_set", "{}");
  const ChatAgentChange added = spaces.addAgent(ChatAgentRef::velto(), "space-1");
  EXPECT_TRUE(added.changed);
  spaces.addAgentAPI().addHere("space-1", "@scout");
  const auto requests = core.requests();
  // ASSERT rather than EXPECT, because the lines below index both requests and must not run if one
  // is absent.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, testing::toolPath("velto_conversation_agent_add"));
  EXPECT_EQ(requests[0].body, R"({"agent":"velto","spaceId":"space-1"})");
  EXPECT_EQ(requests[1].path, testing::toolPath("velto_space_agent_set"));
  // addHere takes no level from the caller; "here" is filled in for it.
  EXPECT_EQ(requests[1].body, R"({"agent":"@scout","level":"here","spaceId":"space-1"})");
}

TEST_F(AddAgentAPITest, ChoicesAskForTheDoorAndReadTheOffer) {
  answer("velto_agent_add_choices", R"({"groups":[{"title":"Computers","rows":[]}]})");
  EXPECT_EQ(api.choices(std::nullopt).groups.size(), 1u);
  // With no space asked for, the spaceId key is left out altogether rather than sent as null.
  EXPECT_EQ(onlyBody("velto_agent_add_choices"), "{}");
  core.clearRequests();
  answer("velto_agent_add_choices", R"({"space":{"spaceId":"s1"},"groups":[]})");
  EXPECT_EQ(api.choices("s1").spaceID, "s1");
  EXPECT_EQ(onlyBody("velto_agent_add_choices"), R"({"spaceId":"s1"})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AddAgentAPITest, ChoicesForAnotherDoorAreUnreadableAndNeverStop) {
  // Errors about choices carry the label "Add an agent", whereas errors about a draft carry the
  // tool's name.
  const auto unreadable = Throws<VeltoError>(IsUnreadableAnswerTo("Add an agent"));
  struct Case {
    const char* answer;
    std::optional<std::string> asked;
  };
  const std::vector<Case> cases{
      {R"({"space":{"spaceId":"s1"},"groups":[]})", std::nullopt},  // a space for the fleet
      {R"({"groups":[]})", "s1"},                                   // the fleet for a space
      {R"({"space":{"spaceId":"s2"},"groups":[]})", "s1"},          // another space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    core.clearRequests();
    answer("velto_agent_add_choices", c.answer);
    EXPECT_THAT([&] { (void)api.choices(c.asked); }, unreadable);
    // The request is on record although its answer was refused, so the space is compared only
    // after the reply arrives. For an asked "s1" the expected text is {"spaceId":"s1"}.
    EXPECT_EQ(onlyBody("velto_agent_add_choices"), c.asked ? R"({"spaceId":")" + *c.asked + R"("})" : "{}");
    // This repeats the call and so adds a second request, which is why it follows the body check;
    // the next round clears the record.
    velto::testing::expectNoStop([&] { (void)api.choices(c.asked); });
  }
  // Checked before the malformed groups answer is registered, so it speaks for the three
  // mismatched spaces alone.
  EXPECT_THAT(contracts.violations(), IsEmpty());
  answer("velto_agent_add_choices", R"({"groups":"none"})");
  EXPECT_THAT([&] { (void)api.choices(std::nullopt); }, unreadable);
}

TEST_F(AddAgentAPITest, PrepareHarnessSendsTheDraftAndGivesItsID) {
  answer("velto_agent_draft", R"({"draft":{"id":"d-1"}})");
  const std::vector<AddAgentAPI::Level> levels{{"s1", "here"}, {"s2", "folders"}, {"s3", "full_computer"}};
  EXPECT_EQ(api.prepareHarness(claude, "  Scout\n", " watch CI ", levels), "d-1");
  const std::string device = kDevice;
  // The name is trimmed, but the job keeps its outer spaces and appears twice, as job and as
  // words. The harness's device id is added as computer to the "folders" and "full_computer"
  // spaces and left out for "here".
  EXPECT_EQ(onlyBody("velto_agent_draft"),
            R"({"action":"create","fields":{"advanced":{"harness":"claude","machine":{"deviceId":")" + device +
                R"(","required":true}},"job":" watch CI ","name":"Scout","spaces":[{"level":"here","spaceId":"s1"},)"
                R"({"computer":")" + device + R"(","level":"folders","spaceId":"s2"},{"computer":")" + device +
                R"(","level":"full_computer","spaceId":"s3"}]},"ready":true,"words":" watch CI "})");
  core.clearRequests();
  // A blank job takes the default built from the harness and its computer.
  (void)api.prepareHarness(claude, "Scout", " \n ", {});
  EXPECT_THAT(onlyBody("velto_agent_draft"),
              ::testing::HasSubstr(R"("job":"Do what you're asked, with Claude Code on Studio.")"));
}

TEST_F(AddAgentAPITest, PrepareHarnessBoundsTheJobInUTF16Units) {
  answer("velto_agent_draft", R"({"draft":{"id":"d-1"}})");
  // The sizes tell three ways of counting apart. With the emoji the job has 40,002 UTF-8 bytes,
  // 40,000 UTF-16 units and 39,999 code points, and it must pass, which rules out bytes. One more
  // "a" makes 40,001 units but only 40,000 code points, and it must fail, which rules out code
  // points.
  std::string job(39'998, 'a');
  job += "\xF0\x9F\x98\x80";  // one emoji: two units, 40,000 in all
  EXPECT_NO_THROW((void)api.prepareHarness(claude, "Scout", job, {}));
  job += "a";
  EXPECT_THAT([&] { (void)api.prepareHarness(claude, "Scout", job, {}); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::invalidInput, "Use up to 40,000 characters for the job.")));
  // Only the accepted job was sent; the longer one was refused before any request.
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_F(AddAgentAPITest, PrepareHarnessRefusesOtherHarnessesAndComputersBeforeSending) {
  const auto unavailable = Throws<VeltoError>(
      IsVeltoError(VeltoError::Code::invalidInput, "This harness or computer is unavailable for agent setup."));
  // This case keeps the device id that works for the fixture's harness and changes the harness id;
  // the next one has a device id that is no UUID. Both give the same message.
  EXPECT_THAT([&] { (void)api.prepareHarness({"kimi", "Kimi", kDevice, ""}, "Scout", std::nullopt, {}); }, unavailable);
  EXPECT_THAT([&] { (void)api.prepareHarness({"codex", "Codex", "studio", ""}, "Scout", std::nullopt, {}); },
              unavailable);
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(AddAgentAPITest, ADraftAnswerWithoutAUsableIDIsUnreadable) {
  // In turn: no draft at all, an empty id, an id with a space inside, and an id that is a number.
  for (const char* body : {R"({})", R"({"draft":{"id":""}})", R"({"draft":{"id":"a b"}})", R"({"draft":{"id":7}})"}) {
    SCOPED_TRACE(body);
    answer("velto_agent_draft", body);
    EXPECT_THAT([&] { (void)api.prepareHarness(claude, "Scout", std::nullopt, {}); },
                Throws<VeltoError>(IsUnreadableAnswerTo("velto_agent_draft")));
  }
}

TEST_F(AddAgentAPITest, AddSessionNamesItThenRaisesEachSpaceInTwoPasses) {
  answer("velto_collaboration_name", "{}");
  answer("velto_space_agent_set", "{}");
  // The session is addressed as "session:" plus its context id, and the name is trimmed. Every
  // space is first set to "here", then those asked for more are raised. A wants only "here", so it
  // gets one call and B gets two, which with the naming makes four.
  api.addSession({"c1", "codex", std::nullopt}, " Night shift ", {{"A", "here"}, {"B", "full_computer"}});
  std::vector<std::string> bodies;
  for (const RecordedRequest& request : core.requests()) bodies.push_back(request.body);
  EXPECT_THAT(bodies, ElementsAre(R"({"contextId":"c1","name":"Night shift"})",
                                  R"({"agent":"session:c1","level":"here","spaceId":"A"})",
                                  R"({"agent":"session:c1","level":"here","spaceId":"B"})",
                                  R"({"agent":"session:c1","level":"full_computer","spaceId":"B"})"));
}

TEST_F(AddAgentAPITest, AFailedCallInTheSecondPassLeavesTheCallsMade) {
  answer("velto_collaboration_name", "{}");
  // The naming goes to another tool and uses up none of these turns, so the 403 meets the third
  // level call, the raise of A.
  core.on("POST", testing::toolPath("velto_space_agent_set"),
          FakeCoreServer::inTurn({Reply::json("{}"), Reply::json("{}"), Reply::json(R"({"error":"nope"})", 403)}));
  // Nothing is undone when a raise fails: the session keeps its new name and both spaces stay at
  // "here". A caller that catches the error has to expect this half-finished state.
  EXPECT_THROW(api.addSession({"c1", "session", std::nullopt}, "Shift", {{"A", "folders"}, {"B", "here"}}),
               VeltoError);
  const auto requests = core.requests();
  ASSERT_EQ(requests.size(), 4u);  // the name, two at "here", and the failed raise of A
  EXPECT_EQ(requests[3].body, R"({"agent":"session:c1","level":"folders","spaceId":"A"})");
}

TEST_F(AddAgentAPITest, RefusesBrokenArgumentsBeforeSending) {
  const std::string name80(80, 'n');
  // Each case spoils one argument and keeps the others acceptable, so a refusal can have only one
  // cause. A missing job and an empty list of spaces are both allowed, as the last call of this
  // test shows.
  const testing::RefusedCase cases[] = {
      {"a spaced door", [&] { (void)api.choices("s 1"); }, "a space by id, or none"},
      {"a blank name", [&] { (void)api.prepareHarness(claude, " \n", std::nullopt, {}); }, "a name for the agent"},
      {"81 characters", [&] { (void)api.prepareHarness(claude, name80 + "n", std::nullopt, {}); },
       "a name for the agent"},
      {"a blank session name", [&] { api.addSession({"c1", "session", std::nullopt}, "  ", {}); },
       "a name for the session"},
      {"an empty agent", [&] { api.addHere("s1", ""); }, "a space and an agent"},
      {"a spaced space", [&] { api.addHere("s 1", "@a"); }, "a space and an agent"},
  };
  expectRefusedBeforeSending(cases, kFile);
  answer("velto_agent_draft", R"({"draft":{"id":"d"}})");
  // The raw name is 82 characters long and still passes, because the limit of 80 applies after
  // trimming.
  EXPECT_NO_THROW((void)api.prepareHarness(claude, " " + name80 + " ", std::nullopt, {}));
}

}  // namespace
}  // namespace velto
