/*
 * Checks the provider that supplies the assistant's access token from the keychain and renews it
 * through the refresh endpoint. The keychain is the shared state: tokens are read from it for each
 * call, and renewed ones must be written back before anyone receives them. A refused refresh means
 * the assistant is off, which callers recognize by the error's reason, while a store that fails is
 * a different error. The last tests check the API root built over the same keychain.
 */
#include "client/assistant/assistant_tokens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/assistant/assistant.h"
#include "client/core/json_value.h"
#include "client/core/tool_calls.h"
#include "tests/client/assistant/assistant_fixture.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::Throws;
using testing::kRefreshPath;
using testing::renewedTo;

constexpr std::string_view kOffMessage = "Turn on Siri and Shortcuts in Velto's settings first.";

class AssistantTokensTest : public testing::AssistantTest {
 protected:
  // Starts each test of the fixture turned on, with access-1 and refresh-1 stored. Tests for the
  // other states remove or replace the item themselves.
  void SetUp() override { ASSERT_TRUE(keychain->save(kept)); }

  // Shares `keychain` with the test, so what a test saves there is what the provider sees next.
  AssistantTokens tokens{keychain, SignInAPI(VeltoServer::fromOrigin(core.origin()), http)};
};

TEST_F(AssistantTokensTest, HandsOutTheKeptTokenReadAfreshEachTime) {
  EXPECT_EQ(tokens.accessToken(), "access-1");
  // Saved without telling the provider, as another process would do; a token cached in memory
  // would still be access-1.
  ASSERT_TRUE(keychain->save(keptWith("access-9", "refresh-9")));
  EXPECT_EQ(tokens.accessToken(), "access-9");

  ASSERT_TRUE(keychain->remove());
  const auto off = testing::failureOf<VeltoError>([&] { (void)tokens.accessToken(); });
  ASSERT_TRUE(off);
  // Compares the whole error, reason and status included, because `isOff` depends on the reason.
  EXPECT_EQ(*off, VeltoError(VeltoError::Code::unauthorized, std::string(kOffMessage),
                             {.reason = "assistant_off", .status = 401}));
  EXPECT_TRUE(Assistant::isOff(*off));

  // The item is gone by now, but a store that can't be read must not pass for "off": the advice to
  // the person differs.
  store->copyStatus = SecretStatus::failed;
  EXPECT_THAT([&] { (void)tokens.accessToken(); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unavailable,
                  "Velto can't read Siri's sign-in on this Mac. Unlock it and try again. If that "
                  "doesn't help, turn on Siri and Shortcuts again in Velto's settings.")));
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
  // The first refusal deleted the session, so it was saved again for this one.
  core.on("POST", std::string(kRefreshPath), Reply::json("{}", 403));
  EXPECT_THAT([&] { (void)tokens.renewAccessToken("access-1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized, kOffMessage)));
  EXPECT_EQ(keychain->read(), AssistantKeychain::Kept::missing());
}

TEST_F(AssistantTokensTest, ARefusedSessionTheStoreWillNotDeleteIsOffAllTheSame) {
  store->removeStatus = SecretStatus::failed;
  core.on("POST", std::string(kRefreshPath), Reply::json("{}", 401));
  EXPECT_THAT([&] { (void)tokens.renewAccessToken("access-1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized, kOffMessage)));
  // The delete failed and the refused session is still stored, whole and readable. The refusal
  // must therefore be remembered apart from the item.
  EXPECT_EQ(keychain->load(), kept);
  EXPECT_THAT([&] { (void)tokens.accessToken(); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized, kOffMessage)));
  // `api` is given the keychain and not `tokens`, so the refusal is known beyond this one
  // provider.
  EXPECT_EQ(Assistant::api(keychain, http), std::nullopt);
  // Still the single refresh from the start: asking again doesn't send the refused token a second
  // time.
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_F(AssistantTokensTest, RenewedTokensThatCannotBeKeptReachNobody) {
  core.on("POST", std::string(kRefreshPath), renewedTo("access-2", "refresh-2"));
  store->updateStatus = SecretStatus::failed;
  // The server has issued access-2, but the caller gets an error instead. Handing it out would
  // leave it working with tokens that no other reader of the keychain has.
  EXPECT_THAT([&] { (void)tokens.renewAccessToken("access-1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unavailable,
                                              "Velto couldn't keep Siri's session on this device.")));
  store->updateStatus.reset();
  EXPECT_EQ(keychain->load(), kept);
}

TEST_F(AssistantTokensTest, TheAPIRootCallsWithTheKeptSessionAndRenewsItInPlace) {
  core.on("POST", std::string(kRefreshPath), renewedTo("access-2", "refresh-2"));
  // Accepts only the renewed token, so the call with access-1 is turned away and forces a refresh.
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
  // Three requests: the refused call, the refresh, and the call repeated with access-2.
  EXPECT_EQ(core.requestCount(), 3u);
}

TEST_F(AssistantTokensTest, NoAPIRootWithoutAWholeSessionOnAServer) {
  ASSERT_TRUE(keychain->remove());
  EXPECT_EQ(Assistant::api(keychain, http), std::nullopt);
  store->put({"com.velto.assistant", "siri", std::nullopt}, "not a session");
  EXPECT_EQ(Assistant::api(keychain, http), std::nullopt);
  // Complete and well formed, but plain http is allowed on loopback alone, so the session isn't
  // whole.
  store->put({"com.velto.assistant", "siri", std::nullopt},
             R"({"origin":"http://core.velto.app","accessToken":"a","refreshToken":"r",)"
             R"("deviceID":"d","installID":"i","agentID":"g","name":"n"})");
  EXPECT_EQ(Assistant::api(keychain, http), std::nullopt);
}

// The code doesn't matter: `notFound` with the right reason is off, `unauthorized` without it is
// not. The reason must match in full, as "assistant_offline" begins with the same letters.
TEST(Assistant, IsOffLooksOnlyAtTheReason) {
  EXPECT_FALSE(Assistant::isOff(VeltoError(VeltoError::Code::unauthorized, "Ended.")));
  EXPECT_TRUE(Assistant::isOff(
      VeltoError(VeltoError::Code::notFound, "Gone.", {.reason = "assistant_off"})));
  EXPECT_FALSE(Assistant::isOff(
      VeltoError(VeltoError::Code::unauthorized, "Ended.", {.reason = "assistant_offline"})));
}

}  // namespace
}  // namespace velto
