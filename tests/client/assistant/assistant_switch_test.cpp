/*
 * Runs the assistant's switch against a loopback server and checks both the outcome and the
 * requests that arrived. Turning on forgets an earlier session, asks for an agent with the
 * person's token, redeems the returned code for the agent's own tokens and keeps the session; once
 * the agent is known, a failure revokes it again. Turning off gives up the session only when the
 * agent is known to be gone, while signing out deletes it whatever the server says. Tests script
 * replies with the `answer...` helpers before the call, then read back the recorded paths and
 * bodies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/assistant/assistant.h"
#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "tests/client/assistant/assistant_fixture.h"
#include "tests/support/fake_token_provider.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::toolPath;

constexpr std::string_view kRedeemPath = "/auth/device/redeem";
constexpr std::string_view kAgent = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Joined as plain text without escaping, so pass only values that need none. `std::nullopt` leaves
// `agent_id` out altogether, while an empty `deviceID` still writes `"device_id":""`.
std::string grant(std::string_view deviceID, std::optional<std::string_view> agentID) {
  std::string json = R"({"access_token":"access-1","refresh_token":"refresh-1","device_id":")" +
                     std::string(deviceID) +
                     R"(","user_id":"0b1a3c5e-7d9f-4b2a-8c6e-1f3a5b7c9d0e","expires_in":3600)";
  if (agentID) json += R"(,"agent_id":")" + std::string(*agentID) + '"';
  return json + "}";
}

// The name and the extra member are there to be passed over: the kept session has the name made
// from the device, not "ignored".
std::string connectAnswer(std::string_view code = "one-time-code") {
  return R"({"code":")" + std::string(code) + R"(","agent":{"coreAgentId":")" +
         std::string(kAgent) + R"(","name":"ignored"},"extra":true})";
}

// Two identities meet here: `app` calls with the person's token, while `kept` and the redeemed
// session belong to the agent.
class AssistantSwitchTest : public testing::AssistantTest {
 protected:
  // The paths of every request the server received, in order.
  [[nodiscard]] std::vector<std::string> paths() const {
    std::vector<std::string> seen;
    for (const RecordedRequest& request : core.requests()) seen.push_back(request.path);
    return seen;
  }
  // The bodies of the velto_agent_revoke calls, parsed.
  [[nodiscard]] std::vector<JSONValue> revocations() const {
    std::vector<JSONValue> seen;
    for (const RecordedRequest& request : core.requests()) {
      // Filtering by path lets a test compare revocations alone, whatever else was sent around
      // them.
      if (request.path == toolPath("velto_agent_revoke")) {
        seen.push_back(JSONValue::parse(request.body));
      }
    }
    return seen;
  }
  // Compared as parsed JSON, so a body with any further member would not match.
  static JSONValue revocation(std::string_view agent, std::string_view why) {
    return JSONValue(JSONValue::Object{{"agent", JSONValue(agent)}, {"why", JSONValue(why)}});
  }
  // A test calls these helpers again to change the reply for its next step.
  void answerConnect(std::string json = connectAnswer()) {
    core.on("POST", toolPath("velto_agent_connect"), Reply::json(std::move(json)));
  }
  void answerRedeem(Reply reply) { core.on("POST", std::string(kRedeemPath), std::move(reply)); }
  void answerRevoke(Reply reply = Reply::json("{}")) {
    core.on("POST", toolPath("velto_agent_revoke"), std::move(reply));
  }
  // The blank and the line break around the name are deliberate: they must be gone from the
  // agent's name in the request and in the session.
  AssistantSession turnOn() {
    return Assistant::turnOn(app, " Ada's Mac\n", AssistantPlatform::macos, *keychain);
  }

  // The base class is built first, so `core` already has its origin and `http` exists when this
  // member needs them.
  VeltoAPI app = VeltoAPI({.server = VeltoServer::fromOrigin(core.origin()),
                           .tokens = std::make_shared<FakeTokenProvider>("person-token"),
                           .http = http});
};

TEST(Assistant, AgentNamesAreShapedFromTheDeviceName) {
  ScopedContractRecorder contracts;
  const std::string hundred(100, 'm');
  struct Case {
    const char* name;
    std::string device;
    std::string agent;
  };
  // The whole name holds 80 characters and "Siri on " takes 8, which leaves 72 for the device. In
  // the last case 71 letters and two accented ones make 73 characters, so one accented letter
  // goes, together with its combining mark. A cut by code points would have split it. U+3000 is a
  // wide blank and is trimmed like the others.
  const Case cases[] = {
      {"trimmed", " \tAda's Mac\n", "Siri on Ada's Mac"},
      {"blanks only", " \u3000\n", "Siri on this device"},
      {"100 characters", hundred, "Siri on " + hundred.substr(0, 72)},
      {"cut by characters", std::string(71, 'a') + "e\u0301e\u0301",
       "Siri on " + std::string(71, 'a') + "e\u0301"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Assistant::agentName(c.device), c.agent);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AssistantSwitchTest, TurnOnSignsANewAgentInAndKeepsItsSession) {
  answerConnect();
  // The grant names no agent, which is accepted: the session takes its agent ID from the connect
  // answer.
  answerRedeem(Reply::json(grant("d1e2f3a4-b5c6-4d7e-8f90-a1b2c3d4e5f6", std::nullopt)));
  const AssistantSession session = turnOn();

  // The install ID is generated anew, so here it is compared with itself and checked against the
  // redeem request further down. The device ID is the one from the grant.
  EXPECT_EQ(session, (AssistantSession{core.origin(), "access-1", "refresh-1",
                                       "d1e2f3a4-b5c6-4d7e-8f90-a1b2c3d4e5f6", session.installID,
                                       std::string(kAgent), "Siri on Ada's Mac"}));
  EXPECT_EQ(keychain->load(), session);
  EXPECT_THAT(paths(), ElementsAre(toolPath("velto_agent_connect"), std::string(kRedeemPath)));

  const auto requests = core.requests();
  EXPECT_EQ(JSONValue::parse(requests[0].body),
            JSONValue::parse(R"({"name":"Siri on Ada's Mac"})"));
  // The agent has no token yet, so the call that makes it carries the person's.
  EXPECT_EQ(requests[0].header("authorization"), "Bearer person-token");
  const JSONValue redeem = JSONValue::parse(requests[1].body);
  EXPECT_EQ(redeem["code"].string(), "one-time-code");
  EXPECT_EQ(redeem["platform"].string(), "siri-macos");
  EXPECT_EQ(redeem["device_name"].string(), "Siri on Ada's Mac");
  EXPECT_EQ(redeem["install_id"].string(), session.installID);
  // Holds only for an ID that is already in its lower-case UUID form. The two must also differ
  // from each other.
  for (const auto& id : {*redeem["device_id"].string(), *redeem["install_id"].string()}) {
    EXPECT_EQ(lowercasedUUID(id), std::string(id));
  }
  EXPECT_NE(redeem["device_id"].string(), redeem["install_id"].string());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AssistantSwitchTest, TurnOnTakesTheRegistrationsDeviceIDWhenTheGrantHasNone) {
  answerConnect();
  std::string upper(kAgent);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // An empty device ID in the grant counts as none, so the one sent with the redeem is kept.
  answerRedeem(Reply::json(grant("", upper)));  // the same agent in upper case is accepted
  const AssistantSession session = turnOn();
  const JSONValue redeem = JSONValue::parse(core.requests()[1].body);
  EXPECT_EQ(session.deviceID, redeem["device_id"].string());
  // The IDs are matched without regard to case, and the spelling from the connect answer is the
  // one stored.
  EXPECT_EQ(session.agentID, kAgent);
  EXPECT_THAT(revocations(), IsEmpty());
}

TEST_F(AssistantSwitchTest, TurnOnForgetsAnEarlierSessionFirst) {
  answerConnect();
  answerRedeem(Reply::json(grant("d1e2f3a4-b5c6-4d7e-8f90-a1b2c3d4e5f6", kAgent)));
  answerRevoke();
  ASSERT_TRUE(keychain->save(kept));
  (void)turnOn();
  // The earlier agent is revoked with the signing-out reason, not the one used for turning off.
  EXPECT_THAT(revocations(),
              ElementsAre(revocation("agent-1", "The Velto app signed out on this device")));
  EXPECT_EQ(paths().front(), toolPath("velto_agent_revoke"));

  // An unreadable item is deleted without a revocation, and turning on goes on.
  core.clearRequests();
  // A garbled item gives no agent ID, so there is nobody to revoke.
  store->put({"com.velto.assistant", "siri", std::nullopt}, "garbled");
  (void)turnOn();
  EXPECT_THAT(revocations(), IsEmpty());
  EXPECT_EQ(keychain->read().kind, AssistantKeychain::Kept::Kind::session);
}

TEST_F(AssistantSwitchTest, TurnOnStopsWhenTheEarlierSessionCannotBeForgotten) {
  answerConnect();
  store->put({"com.velto.assistant", "siri", std::nullopt}, "garbled");
  store->removeStatus = SecretStatus::failed;
  EXPECT_THAT([&] { (void)turnOn(); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unavailable,
                                              "This device couldn't forget Siri's earlier session.")));
  // Stopping before the first request means no agent has been made that would then need undoing.
  EXPECT_THAT(paths(), IsEmpty());
}

TEST_F(AssistantSwitchTest, AnUnreadableConnectAnswerEndsWithoutRedeemOrRevocation) {
  const std::string unreadable =
      "Velto's answer to velto_agent_connect couldn't be read. This app may need an update.";
  // The code is too long at 513 characters or empty; the agent's ID is a number, too long at 201
  // characters, or absent with its object.
  const std::string answers[] = {
      connectAnswer(std::string(513, 'c')),
      connectAnswer(""),
      R"({"code":"c","agent":{"coreAgentId":5}})",
      R"({"code":"c","agent":{"coreAgentId":")" + std::string(201, 'a') + R"("}})",
      R"({"code":"c"})",
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer.substr(0, 60));
    core.clearRequests();
    answerConnect(answer);
    EXPECT_THAT([&] { (void)turnOn(); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable, unreadable)));
    // The answer is judged as a whole: even where only the code is bad, nothing from it is used,
    // so neither a redeem nor a revocation follows.
    EXPECT_THAT(paths(), ElementsAre(toolPath("velto_agent_connect")));
  }
  EXPECT_EQ(keychain->read().kind, AssistantKeychain::Kept::Kind::missing);
}

TEST_F(AssistantSwitchTest, EveryFailureAfterTheAgentIsMadeRevokesIt) {
  answerConnect();
  answerRevoke();
  // The same revocation is expected in all three failures below: the agent named by the connect
  // answer, with this reason.
  const JSONValue undo = revocation(kAgent, "Siri couldn't finish signing in");

  // The redeem refused: its failure, after the revocation.
  answerRedeem(Reply::json(R"({"error":"not_found","message":"That code has expired."})", 404));
  EXPECT_THAT([&] { (void)turnOn(); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::notFound, "That code has expired.")));
  EXPECT_THAT(revocations(), ElementsAre(undo));
  // The revocation comes last, yet the caller still sees the redeem's own error.
  EXPECT_EQ(paths().back(), toolPath("velto_agent_revoke"));

  // Signed in as another agent.
  core.clearRequests();
  answerRedeem(Reply::json(grant("d1e2f3a4-b5c6-4d7e-8f90-a1b2c3d4e5f6",
                                 "11111111-2222-4333-8444-555555555555")));
  EXPECT_THAT([&] { (void)turnOn(); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                              "Velto signed Siri in as another agent.")));
  // Revoked is the agent that was asked for, not the stranger named in the grant.
  EXPECT_THAT(revocations(), ElementsAre(undo));

  // The session could not be kept.
  core.clearRequests();
  answerRedeem(Reply::json(grant("d1e2f3a4-b5c6-4d7e-8f90-a1b2c3d4e5f6", kAgent)));
  // The store is empty, so the save ends in an add; forcing the update to fail would test another
  // path.
  store->addStatus = SecretStatus::failed;
  EXPECT_THAT([&] { (void)turnOn(); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unavailable,
                                              "Velto couldn't keep Siri's session on this device.")));
  EXPECT_THAT(revocations(), ElementsAre(undo));
  EXPECT_EQ(keychain->read().kind, AssistantKeychain::Kept::Kind::missing);
}

TEST_F(AssistantSwitchTest, TurnOffRevokesTheAgentThenForgetsTheSession) {
  // Nothing kept: no call.
  Assistant::turnOff(app, *keychain);
  EXPECT_THAT(paths(), IsEmpty());

  ASSERT_TRUE(keychain->save(kept));
  answerRevoke();
  Assistant::turnOff(app, *keychain);
  EXPECT_THAT(revocations(),
              ElementsAre(revocation("agent-1", "Siri and Shortcuts turned off on this device")));
  EXPECT_EQ(keychain->read().kind, AssistantKeychain::Kept::Kind::missing);

  // The agent is gone already: the session is forgotten all the same.
  ASSERT_TRUE(keychain->save(kept));
  // A 404 proves the agent is gone, which is as good as a successful revocation.
  answerRevoke(Reply::json(R"({"error":"not_found"})", 404));
  Assistant::turnOff(app, *keychain);
  EXPECT_EQ(keychain->read().kind, AssistantKeychain::Kept::Kind::missing);
}

TEST_F(AssistantSwitchTest, TurnOffKeepsTheSessionWhenTheRevocationIsNotConfirmed) {
  ASSERT_TRUE(keychain->save(kept));
  // After a 503 nobody knows whether the agent still lives. Keeping the session keeps its ID, so
  // turning off can be tried again.
  answerRevoke(Reply::json("{}", 503));
  const auto failure = testing::failureOf<VeltoError>([&] { Assistant::turnOff(app, *keychain); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->status, 503);
  EXPECT_EQ(keychain->load(), kept);

  answerRevoke();
  // Now the server agrees but the device does not, and the message has to tell both halves.
  store->removeStatus = SecretStatus::failed;
  EXPECT_THAT([&] { Assistant::turnOff(app, *keychain); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unavailable,
                  "Siri's agent was revoked, but this device couldn't forget its session.")));

  // Clears the forced failure, so that the error below comes from the garbled item and not from
  // the store.
  store->removeStatus.reset();
  core.clearRequests();
  store->put({"com.velto.assistant", "siri", std::nullopt}, "garbled");
  // Turning off can't tell which agent to revoke, so it fails and leaves the item in place.
  // Turning on, in the same situation, deletes it and continues.
  EXPECT_THROW(Assistant::turnOff(app, *keychain), VeltoError);
  EXPECT_THAT(paths(), IsEmpty());
  EXPECT_TRUE(store->held({"com.velto.assistant", "siri", std::nullopt}).has_value());
}

TEST_F(AssistantSwitchTest, SignedOutForgetsTheSessionWhatever) {
  ASSERT_TRUE(keychain->save(kept));
  // Without an API there is no one to send a revocation through; the session is deleted all the
  // same.
  EXPECT_TRUE(Assistant::signedOut(std::nullopt, *keychain));
  EXPECT_THAT(paths(), IsEmpty());
  EXPECT_EQ(keychain->read().kind, AssistantKeychain::Kept::Kind::missing);

  // The revocation fails: swallowed, and the item is still deleted.
  ASSERT_TRUE(keychain->save(kept));
  answerRevoke(Reply::json("{}", 500));
  // The result speaks of the deletion alone, so a failed revocation still gives true.
  EXPECT_TRUE(Assistant::signedOut(app, *keychain));
  EXPECT_THAT(revocations(),
              ElementsAre(revocation("agent-1", "The Velto app signed out on this device")));
  EXPECT_EQ(keychain->read().kind, AssistantKeychain::Kept::Kind::missing);

  store->removeStatus = SecretStatus::failed;
  // The item is already gone, but the store's forced failure leaves the deletion unconfirmed,
  // hence false.
  EXPECT_FALSE(Assistant::signedOut(app, *keychain));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AssistantSwitchTest, RevokingNoAgentSendsNothing) {
  // An empty ID is the caller's mistake: it is reported and nothing goes out.
  Assistant::revoke("", app, "why");
  EXPECT_THAT(paths(), IsEmpty());
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an agent to revoke",
                                      "assistant_switch.cpp")));
}

}  // namespace
}  // namespace velto
