#include "client/assistant/assistant_tokens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/assistant/assistant.h"
#include "client/core/json_value.h"
#include "tests/client/assistant/assistant_fixture.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::kRefreshPath;

constexpr std::string_view kOffMessage = "Turn on Siri and Shortcuts in Velto's settings first.";

class AssistantTokensTest : public testing::AssistantTest {
 protected:
  void SetUp() override { ASSERT_TRUE(keychain->save(kept)); }

  AssistantTokens tokens{keychain, SignInAPI(VeltoServer::fromOrigin(core.origin()), http)};
};

TEST_F(AssistantTokensTest, HandsOutTheKeptTokenReadAfreshEachTime) {
  EXPECT_EQ(tokens.accessToken(), "access-1");
  ASSERT_TRUE(keychain->save(keptWith("access-9", "refresh-9")));
  EXPECT_EQ(tokens.accessToken(), "access-9");

  ASSERT_TRUE(keychain->remove());
  const auto off = testing::failureOf<VeltoError>([&] { (void)tokens.accessToken(); });
  ASSERT_TRUE(off);
  EXPECT_EQ(*off, VeltoError(VeltoError::Code::unauthorized, std::string(kOffMessage),
                             {.reason = "assistant_off", .status = 401}));
  EXPECT_TRUE(Assistant::isOff(*off));

  store->copyStatus = SecretStatus::failed;
  EXPECT_THAT([&] { (void)tokens.accessToken(); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unavailable,
                  "Velto can't read Siri's sign-in on this Mac. Unlock it and try again. If that "
                  "doesn't help, turn on Siri and Shortcuts again in Velto's settings.")));
}

TEST_F(AssistantTokensTest, RenewsOnceAndKeepsTheRenewedTokensFirst) {
  core.on("POST", std::string(kRefreshPath), renewedTo("access-2", "refresh-2"));
  EXPECT_EQ(tokens.renewAccessToken("access-1"), "access-2");
  EXPECT_EQ(keychain->load(), keptWith("access-2", "refresh-2"));
  EXPECT_FALSE(tokens.renewing());
  const RecordedRequest request = core.lastRequest();
  EXPECT_EQ(JSONValue::parse(request.body),
            JSONValue::parse(R"({"device_id":"6f1c2a8e-3b7d-4c55-9e21-0d4b8f7a6c13",)"
                             R"("install_id":"a2d9e4b1-58c3-4f7a-b6e0-91c2d3f4a5b6",)"
                             R"("refresh_token":"refresh-1"})"));

  // A request refused with the old token after the renewal: the newer token, no request.
  EXPECT_EQ(tokens.renewAccessToken("access-1"), "access-2");
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AssistantTokensTest, ARefusedRefreshForgetsTheSessionItRenewed) {
  core.on("POST", std::string(kRefreshPath), Reply::json(R"({"error":"unauthorized"})", 401));
  const auto off = testing::failureOf<VeltoError>([&] { (void)tokens.renewAccessToken("access-1"); });
  ASSERT_TRUE(off);
  EXPECT_EQ(*off, Assistant::turnOnFirstError());
  EXPECT_TRUE(Assistant::isOff(*off));
  EXPECT_EQ(keychain->read(), AssistantKeychain::Kept::missing());

  // A refresh refused as not allowed does the same.
  ASSERT_TRUE(keychain->save(kept));
  core.on("POST", std::string(kRefreshPath), Reply::json("{}", 403));
  EXPECT_THAT([&] { (void)tokens.renewAccessToken("access-1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized, kOffMessage)));
  EXPECT_EQ(keychain->read(), AssistantKeychain::Kept::missing());
}

TEST_F(AssistantTokensTest, ARefusedRefreshYieldsToTokensRenewedElsewhere) {
  // Another process renews while this refresh is on its way, and the server refuses the
  // refresh token it already used.
  core.on("POST", std::string(kRefreshPath), [&](const RecordedRequest&) {
    EXPECT_TRUE(keychain->save(keptWith("access-3", "refresh-3")));
    return Reply::json("{}", 401);
  });
  EXPECT_EQ(tokens.renewAccessToken("access-1"), "access-3");
  EXPECT_EQ(keychain->load(), keptWith("access-3", "refresh-3"));

  // Another agent meanwhile: the turn-on failure, and the item is left as it is.
  AssistantSession other = keptWith("access-4", "refresh-4");
  other.agentID = "agent-2";
  ASSERT_TRUE(keychain->save(kept));
  core.on("POST", std::string(kRefreshPath), [&](const RecordedRequest&) {
    EXPECT_TRUE(keychain->save(other));
    return Reply::json("{}", 401);
  });
  EXPECT_THAT([&] { (void)tokens.renewAccessToken("access-1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized, kOffMessage)));
  EXPECT_EQ(keychain->load(), other);
}

TEST_F(AssistantTokensTest, OtherRefreshFailuresPassAndTheNextRefusalTriesAgain) {
  core.on("POST", std::string(kRefreshPath),
          FakeCoreServer::inTurn({Reply::json("{}", 503), renewedTo("access-2", "refresh-2")}));
  const auto failure =
      testing::failureOf<VeltoError>([&] { (void)tokens.renewAccessToken("access-1"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::unavailable);
  EXPECT_EQ(failure->status, 503);
  EXPECT_EQ(keychain->load(), kept);
  EXPECT_FALSE(tokens.renewing());

  EXPECT_EQ(tokens.renewAccessToken("access-1"), "access-2");
  EXPECT_EQ(core.requestCount(), 2u);
}

TEST_F(AssistantTokensTest, RenewedTokensThatCannotBeKeptReachNobody) {
  core.on("POST", std::string(kRefreshPath), renewedTo("access-2", "refresh-2"));
  store->updateStatus = SecretStatus::failed;
  EXPECT_THAT([&] { (void)tokens.renewAccessToken("access-1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unavailable,
                                              "Velto couldn't keep Siri's session on this device.")));
  store->updateStatus.reset();
  EXPECT_EQ(keychain->load(), kept);
}

TEST_F(AssistantTokensTest, AnEmptyRefusedTokenIsRefusedBeforeAnyRead) {
  store->copyStatus = SecretStatus::failed;  // a read would throw the unreadable failure
  EXPECT_THROW((void)tokens.renewAccessToken(""), UnexpectedFailure);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "the token the server refused",
                                      "assistant_tokens.cpp")));
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(AssistantTokensTest, TheAPIRootCallsWithTheKeptSessionAndRenewsItInPlace) {
  core.on("POST", std::string(kRefreshPath), renewedTo("access-2", "refresh-2"));
  core.on("POST", testing::toolPath("velto_spaces"), [](const RecordedRequest& request) {
    return request.header("authorization") == "Bearer access-2"
               ? Reply::json(R"({"spaces":[]})")
               : Reply::json(R"({"error":"unauthorized"})", 401);
  });
  const auto api = Assistant::api(keychain, http);
  ASSERT_TRUE(api);
  EXPECT_EQ(api->server.origin(), core.origin());
  EXPECT_EQ(api->tools.org(), std::nullopt);
  EXPECT_EQ(api->orgScope(), nullptr);
  EXPECT_EQ(api->tools.call<JSONValue>("velto_spaces"), JSONValue::parse(R"({"spaces":[]})"));
  EXPECT_EQ(keychain->load(), keptWith("access-2", "refresh-2"));
  EXPECT_EQ(core.requestCount(), 3u);
}

TEST_F(AssistantTokensTest, NoAPIRootWithoutAWholeSessionOnAServer) {
  ASSERT_TRUE(keychain->remove());
  EXPECT_EQ(Assistant::api(keychain, http), std::nullopt);
  store->put({"com.velto.assistant", "siri", std::nullopt}, "not a session");
  EXPECT_EQ(Assistant::api(keychain, http), std::nullopt);
  store->put({"com.velto.assistant", "siri", std::nullopt},
             R"({"origin":"http://core.velto.app","accessToken":"a","refreshToken":"r",)"
             R"("deviceID":"d","installID":"i","agentID":"g","name":"n"})");
  EXPECT_EQ(Assistant::api(keychain, http), std::nullopt);
}

TEST(Assistant, IsOffLooksOnlyAtTheReason) {
  EXPECT_FALSE(Assistant::isOff(VeltoError(VeltoError::Code::unauthorized, "Ended.")));
  EXPECT_TRUE(Assistant::isOff(
      VeltoError(VeltoError::Code::notFound, "Gone.", {.reason = "assistant_off"})));
  EXPECT_FALSE(Assistant::isOff(
      VeltoError(VeltoError::Code::unauthorized, "Ended.", {.reason = "assistant_offline"})));
}

}  // namespace
}  // namespace velto
