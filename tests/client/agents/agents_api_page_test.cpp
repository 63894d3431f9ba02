/*
 * Covers the calls behind the agents page: messages, cloud, routing, computers, waiting rows,
 * names, faces, devices and grants. One large table fixes the JSON of the requests, and the tests
 * after it read answers, including which oddities are skipped and which make the call throw. A
 * manual clock drives the test of a grant that can still be undone. The last test separates two
 * kinds of refusal: errors with words for the person, and broken preconditions that the calling
 * code should have prevented.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/agent_connect.h"
#include "client/agents/agent_waiting_row.h"
#include "client/agents/agents_row.h"
#include "client/agents/cloud_panel.h"
#include "client/agents/computer_view.h"
#include "client/agents/delivery_view.h"
#include "client/agents/routing_preference.h"
#include "client/core/clock.h"
#include "client/core/date_time_text.h"
#include "client/core/held_allow.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

constexpr const char* kFile = "VeltoClient/agents_api_page.cpp";
// Same id as kLower in capitals. Some calls send it in lower case and others as given, and the
// expected bodies below tell them apart.
constexpr const char* kUpper = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kLower = "0f8fad5b-d9cb-469f-a165-70867728950e";

using AgentsPageTest = testing::AgentsAPITest;

// Matches a call that throws a VeltoError with the code invalidInput and this message, so a
// refusal for another reason doesn't pass.
auto invalid(const char* message) { return Throws<VeltoError>(IsVeltoError(VeltoError::Code::invalidInput, message)); }

TEST_F(AgentsPageTest, SendsEachPageInput) {
  // An empty object is enough for these tools, since the sending test ignores what the calls
  // return. The waiting list needs its own answer because without a rows array it throws.
  for (const char* tool : {"velto_message_handle", "velto_conversation_settings", "velto_collaboration_name",
                           "velto_agent_rename", "velto_agent_face", "velto_device_revoke", "velto_grant_set",
                           "velto_cloud_show", "velto_cloud_enable", "velto_cloud_disable", "velto_routing_preferences"}) {
    answer(tool, "{}");
  }
  answer("velto_agent_waiting", R"({"rows":[]})");
  // The longest lengths that pass here: a key of 280 characters beside a message id of 200, and a
  // name of 80.
  const std::string key280(280, 'k');
  const std::string name80(80, 'n');
  // Session and agent ids go out in lower case, and names and faces are trimmed, so a name of 82
  // characters with its outer space and newline is sent as 80. A cloud session keeps its spaces.
  // Clearing a session, name or face sends an explicit null, whereas an unset part of a grant is
  // left out: true becomes confirm, false becomes auto, and no choice sends no approvalMode. The
  // face's expected body leaves the raw literal because \x escapes aren't processed inside one.
  const testing::SendCase cases[] = {
      {"drop", [&] { (void)api.dropMessage(std::string(200, 'm'), key280); }, "velto_message_handle",
       R"({"action":"stop","idempotencyKey":"app:drop:)" + key280 + R"(","messageId":")" + std::string(200, 'm') + R"("})"},
      {"cloud", [&] { (void)api.cloud(true); }, "velto_cloud_show", R"({"memoryInventory":false,"nativeSessions":true})"},
      {"cloud on", [&] { (void)api.setCloud(true); }, "velto_cloud_enable", "{}"},
      {"cloud off", [&] { (void)api.setCloud(false); }, "velto_cloud_disable", "{}"},
      {"no session", [&] { (void)api.setCloudSession(std::nullopt); }, "velto_conversation_settings",
       R"({"nativeSession":null})"},
      {"a session", [&] { (void)api.setCloudSession(" s "); }, "velto_conversation_settings", R"({"nativeSession":" s "})"},
      {"routing", [&] { (void)api.routing(); }, "velto_routing_preferences", "{}"},
      {"remove any work", [&] { (void)api.removeRouting(""); }, "velto_routing_preferences",
       R"({"remove":{"repository":""}})"},
      {"waiting for an app", [&] { (void)api.waitingFor("app"); }, "velto_agent_waiting", R"({"for":"app"})"},
      {"unname a session", [&] { (void)api.nameSession(kUpper, std::nullopt); }, "velto_collaboration_name",
       R"({"contextId":")" + std::string(kLower) + R"(","name":null})"},
      {"name a session", [&] { (void)api.nameSession(kLower, " " + name80 + "\n"); }, "velto_collaboration_name",
       R"({"contextId":")" + std::string(kLower) + R"(","name":")" + name80 + R"("})"},
      {"rename with a tab", [&] { (void)api.renameConnection("@cli", " a\tb "); }, "velto_agent_rename",
       R"({"agent":"@cli","name":"a\tb"})"},
      {"no face", [&] { (void)api.setFace(kUpper, std::nullopt); }, "velto_agent_face",
       R"({"agent":")" + std::string(kLower) + R"(","face":null})"},
      {"a face", [&] { (void)api.setFace(kLower, " \xF0\x9F\xA6\x8A "); }, "velto_agent_face",
       R"({"agent":")" + std::string(kLower) + "\",\"face\":\"\xF0\x9F\xA6\x8A\"}"},
      {"sign out", [&] { (void)api.signOutDevice("laptop-one"); }, "velto_device_revoke", R"({"deviceId":"laptop-one"})"},
      {"only two keys", [&] { (void)api.setGrant("g1", AgentKeysChoice::only({"k1", "k2"}), false); }, "velto_grant_set",
       R"({"agentId":"g1","approvalMode":"auto","keys":[{"keyId":"k1"},{"keyId":"k2"}]})"},
      {"asks first", [&] { (void)api.setGrant("g1", std::nullopt, true); }, "velto_grant_set",
       R"({"agentId":"g1","approvalMode":"confirm"})"},
      {"all keys", [&] { (void)api.setGrant("g1", AgentKeysChoice::all(), std::nullopt); }, "velto_grant_set",
       R"({"agentId":"g1","keys":"all"})"},
      {"give all", [&] { (void)api.giveAllConnections("g1"); }, "velto_grant_set",
       R"({"agentId":"g1","hold":true,"keys":"all"})"},
      {"undo all", [&] { api.undoAllConnections("g1"); }, "velto_grant_set", R"({"agentId":"g1","undo":true})"},
  };
  expectSends(cases);
}

TEST_F(AgentsPageTest, ReadsDeliveryAndTheCloud) {
  answer("velto_delivery_health", R"({"plain":{"total":2}})");
  EXPECT_EQ(api.delivery().title, "2 messages are waiting");
  answer("velto_cloud_show", R"({"state":"on","answering":"machine"})");
  EXPECT_EQ(api.cloud(false).answering, "machine");
  // Removing a rule returns the rules that remain, as the answer lists them, and the device id is
  // put into lower case on the way in.
  answer("velto_routing_preferences", std::string(R"({"preferences":[{"repository":"a","deviceId":")") + kUpper + "\"}]}");
  EXPECT_THAT(api.removeRouting("b"), ElementsAre(RoutingPreference{"a", kLower, std::nullopt}));
  // The total must be a number and not negative; a missing plain or a total given as a string
  // makes the answer unreadable instead of counting as zero.
  for (const char* body : {"{}", R"({"plain":{"total":-1}})", R"({"plain":{"total":"2"}})"}) {
    SCOPED_TRACE(body);
    answer("velto_delivery_health", body);
    EXPECT_THAT([&] { (void)api.delivery(); }, testing::throwsUnreadable("velto_delivery_health"));
  }
}

TEST_F(AgentsPageTest, OpensTheComputerAskedFor) {
  answer("velto_computer_show", std::string(R"({"computer":{"deviceId":")") + kLower +
                                    R"(","name":"Studio"},"gaps":[" one ","",3,"two"]})");
  // The request carries the id as given in capitals, and the answer's lower-case id still matches.
  // Gaps are trimmed, and the empty string and the number are skipped.
  const auto [view, gaps] = api.computer(kUpper);
  EXPECT_EQ(onlyBody("velto_computer_show"), std::string(R"({"deviceId":")") + kUpper + "\"}");
  EXPECT_EQ(view.name, "Studio");
  EXPECT_THAT(gaps, ElementsAre("one", "two"));
  // Another device, a computer without an id and no computer at all are each rejected, so a view
  // is returned just when the answer confirms which machine it describes.
  for (const std::string& body : {std::string(R"({"computer":{"deviceId":"aaaaaaaa-1111-2222-3333-444444444444"}})"),
                                 std::string(R"({"computer":{"name":"x"}})"), std::string("{}")}) {
    SCOPED_TRACE(body);
    answer("velto_computer_show", body);
    EXPECT_THAT([&] { (void)api.computer(kUpper); }, testing::throwsUnreadable("velto_computer_show"));
  }
}

TEST_F(AgentsPageTest, ListsWhatWaits) {
  // The second row's ref has a space and can't be read. The third has Phone with a capital, which
  // is no known kind, and a path that starts with two slashes, which URL rules would take for
  // another host; it is replaced by /agents.
  std::string rows = R"({"rows":[{"ref":"r1","kind":"phone","path":" /agents/phones "},{"ref":"a b"},)"
                     R"({"ref":"r2","kind":"Phone","path":"//elsewhere.example"})";
  // Adds 1,500 rows to the three above, 1,503 in total, which passes the bound of 1,000. They
  // share one ref, and rows aren't deduplicated: two good rows and 997 of these give the 999
  // expected below.
  for (int i = 0; i < 1500; ++i) rows += R"(,{"ref":"x"})";
  answer("velto_agent_waiting", rows + "]}");
  const auto waiting = api.waitingFor("computer");
  ASSERT_EQ(waiting.size(), 999u);  // of the first 1000 elements, one does not read
  EXPECT_EQ(waiting[0], (AgentWaitingRow{"r1", RowKind::phone, "/agents/phones"}));
  EXPECT_EQ(waiting[1], (AgentWaitingRow{"r2", RowKind::unknown, "/agents"}));
  answer("velto_agent_waiting", R"({"rows":{}})");
  EXPECT_THAT([&] { (void)api.waitingFor("app"); }, testing::throwsUnreadable("velto_agent_waiting"));
}

TEST_F(AgentsPageTest, GivesTheFaceTheServerHolds) {
  // The answer writes the emoji as a JSON surrogate pair with spaces around it. Decoding and
  // trimming give the four UTF-8 bytes compared on the next line.
  answer("velto_agent_face", R"({"agent":{"face":" \uD83E\uDD8A "}})");
  EXPECT_EQ(api.setFace(kLower, "\xF0\x9F\xA6\x8A"), "\xF0\x9F\xA6\x8A");
  // A face that is absent or isn't a single emoji gives no value rather than an error, as does an
  // agent that isn't an object.
  for (const char* body : {"{}", R"({"agent":{"face":"ab"}})", R"({"agent":"x"})"}) {
    SCOPED_TRACE(body);
    answer("velto_agent_face", body);
    EXPECT_FALSE(api.setFace(kLower, std::nullopt));
  }
}

TEST_F(AgentsPageTest, HoldsAllConnectionsForAWhile) {
  // Time stands still unless the test moves it, so the distance to effectiveAt is exact. The call
  // gets a plain pointer, and the clock, declared first, outlives the held result.
  const auto clock = std::make_shared<ManualClock>();
  const std::string soon = date_time_text::writeDateTime(clock->now() + std::chrono::seconds(60), false);
  const std::string late = date_time_text::writeDateTime(clock->now() + std::chrono::minutes(5), false);
  // Builds a held answer whose undo names the given tool, so that the time and the tool can be
  // varied separately.
  const auto heldBy = [&](const std::string& at, const char* tool) {
    return R"({"status":"held","effectiveAt":")" + at + R"(","undo":{"tool":")" + tool +
           R"(","input":{"agentId":"g1","undo":true}}})";
  };
  answer("velto_grant_set", heldBy(soon, "velto_grant_set"));
  // An effect 60 seconds ahead gives a hold that can be undone.
  const auto held = api.giveAllConnections("g1", clock.get());
  ASSERT_TRUE(held);
  EXPECT_EQ(held->undoTool.rawValue, "velto_grant_set");
  // Five minutes ahead is too far for a hold, so the result is empty, as it is for a status other
  // than held. Neither case throws.
  answer("velto_grant_set", heldBy(late, "velto_grant_set"));
  EXPECT_FALSE(api.giveAllConnections("g1", clock.get()));
  answer("velto_grant_set", R"({"status":"done"})");
  EXPECT_FALSE(api.giveAllConnections("g1", clock.get()));
  // The time is fine here, but the undo names a different tool than the one that made the grant,
  // so the answer is rejected as unreadable.
  answer("velto_grant_set", heldBy(soon, "velto_space_agent_set"));
  EXPECT_THAT([&] { (void)api.giveAllConnections("g1", clock.get()); }, testing::throwsUnreadable("velto_grant_set"));
}

TEST_F(AgentsPageTest, RefusesBadArgumentsWithWordsThePersonCanRead) {
  // These failures can follow from what a person typed or picked, so they carry a sentence fit to
  // show. A computer id with spaces around it is refused, not trimmed. A session name may not
  // contain a line break inside, and its message says so; the message for a connection names just
  // the length, and a tab in one passes above.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  } const cases[] = {
      {"a message id of 201", [&] { (void)api.dropMessage(std::string(201, 'm'), "k"); }, "Velto couldn't name that message."},
      {"a session of 301", [&] { (void)api.setCloudSession(std::string(301, 's')); }, "Velto couldn't name that session."},
      {"an empty session", [&] { (void)api.setCloudSession(""); }, "Velto couldn't name that session."},
      {"a project of 301", [&] { (void)api.removeRouting(std::string(301, 'r')); }, "Velto couldn't name that project."},
      {"a spaced computer", [&] { (void)api.computer(std::string(" ") + kLower + " "); }, "You have no such computer."},
      {"a session not a UUID", [&] { (void)api.nameSession("s1", "x"); }, "Velto couldn't find that session."},
      {"a blank name", [&] { (void)api.nameSession(kLower, "  "); },
       "Say what you call it, on one line, in 80 characters or fewer."},
      {"a name on two lines", [&] { (void)api.nameSession(kLower, "a\nb"); },
       "Say what you call it, on one line, in 80 characters or fewer."},
      {"a spaced connection", [&] { (void)api.renameConnection("a b", "x"); }, "Velto couldn't name that connection."},
      {"a rename of 81", [&] { (void)api.renameConnection("a", std::string(81, 'n')); },
       "Say what you call it, in 80 characters or fewer."},
      {"an agent not a UUID", [&] { (void)api.setFace("a1", std::nullopt); }, "Velto couldn't name that agent."},
      {"two emoji", [&] { (void)api.setFace(kLower, "\xF0\x9F\xA6\x8A\xF0\x9F\xA6\x8A"); }, "Pick one emoji."},
      {"a device of 201", [&] { (void)api.signOutDevice(std::string(201, 'd')); }, "Velto couldn't name that device."},
      {"a grant of 41", [&] { (void)api.setGrant(std::string(41, 'g'), std::nullopt, true); },
       "Velto couldn't name that connection's grant."},
      {"give a grant of 41", [&] { (void)api.giveAllConnections(std::string(41, 'g')); },
       "Velto couldn't name that connection's grant."},
      {"undo a grant of 41", [&] { api.undoAllConnections(std::string(41, 'g')); },
       "Velto couldn't name that connection's grant."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(c.call, invalid(c.message));
  }
  // These mistakes can't come from a person's input: an empty key, a word other than computer or
  // app in exact lower case, and a grant change with neither keys nor approval set. They go
  // through the same precondition check as in the other tests.
  const testing::RefusedCase refused[] = {
      {"an empty key", [&] { (void)api.dropMessage("m", ""); }, "a key this app made"},
      {"Computer", [&] { (void)api.waitingFor("Computer"); }, "a computer or an app"},
      {"nothing to change", [&] { (void)api.setGrant("g1", std::nullopt, std::nullopt); }, "a change changes something"},
  };
  expectRefusedBeforeSending(refused, kFile);
}

}  // namespace
}  // namespace velto
