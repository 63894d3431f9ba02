/*
 * Runs the API root against a fake server on loopback and checks what the areas made from it share
 * and what they send. A root is built from a server, a token provider, an HTTP client and an
 * optional org scope; inOrg derives a second root from it, and spaces(), agents(), chat() and
 * authority() hand out areas that call through the same pieces. The tests make real requests and
 * then read the recorded headers, bodies and counts. The last test swaps the fake token provider
 * for a real session restored from a keychain.
 */
#include "client/core/core_client.h"
#include "client/core/velto_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "client/access/authority_api.h"
#include "client/account/session_keychain.h"
#include "client/account/session_tokens.h"
#include "client/agents/agents_api.h"
#include "client/conversations/chat_api.h"
#include "client/core/tool_calls.h"
#include "client/core/work_progress_clock.h"
#include "client/spaces/spaces_api.h"
#include "tests/client/core/api_root_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/fake_token_provider.h"

namespace velto {
namespace {

using ::testing::Contains;

constexpr const char* kRootFile = "VeltoClient/velto_api.cpp";

// A root over plain HTTP to the loopback fake Core server; every tool answers {}.
class VeltoAPITest : public ::testing::Test {
 protected:
  // The catch-all answer lets a test call a tool without preparing it. Tests that need a certain
  // header or body register their own route for that path afterwards.
  VeltoAPITest() { core.onPrefix("*", "/", Reply::json("{}")); }

  // Each root made here uses the fixture's own token provider and HTTP client, so the counters
  // below cover all the roots of a test. With no scope given, none is passed on.
  [[nodiscard]] VeltoAPI root(std::shared_ptr<ActiveOrg> scope = nullptr) const {
    return VeltoAPI({.server = VeltoServer::fromOrigin(core.origin()),
                     .tokens = tokens,
                     .http = http,
                     .scope = std::move(scope)});
  }

  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  // Kept as a member as well as handed to http, so a test can ask afterwards how many requests
  // went through it.
  std::shared_ptr<testing::RecordingTransport> transport =
      std::make_shared<testing::RecordingTransport>();
  VeltoHTTP http{transport};
};

TEST_F(VeltoAPITest, ProgressClockIsTheHTTPClientsOwn) {
  core.on("POST", "/agent/api/v1/velto_space_list",
          Reply::json("{}").header("Date", "Wed, 01 May 2024 10:00:00 GMT"));
  const VeltoAPI api = root();
  // The clock must be the very object the HTTP client feeds, also after inOrg. A copy would not
  // move when an answer arrives.
  EXPECT_EQ(api.progressClock, http.progressClock());
  EXPECT_EQ(api.inOrg("o1").progressClock, http.progressClock());
  // The clock has no time until an answer has been seen. The call below brings the Date header
  // registered above, and after it now() has a value.
  ASSERT_FALSE(api.progressClock->now());

  (void)api.spaces().tools.call<JSONValue>("velto_space_list");

  EXPECT_TRUE(api.progressClock->now().has_value());
}

TEST_F(VeltoAPITest, InOrgReportsAnOrgThatIsNoIDAndStillActsInIt) {
  // One org is a character too long at 65, the other contains a space. Both are reported, yet the
  // root keeps the text unchanged instead of dropping it, which would leave the call acting
  // outside the org that was asked for.
  for (const std::string& org : {std::string(65, 'o'), std::string("o 1")}) {
    SCOPED_TRACE(org);
    ScopedContractRecorder contracts;
    const VeltoAPI inOrg = root().inOrg(org);
    EXPECT_THAT(contracts.violations(),
                Contains(IsViolation(ContractKind::precondition, "an org by its id", kRootFile)));
    EXPECT_EQ(inOrg.tools.org(), std::optional<std::string>(org));
  }
  // An id of allowed length still goes out; the server decides.
  ScopedContractRecorder contracts;
  (void)root().inOrg("o 1").agents().tools.call<JSONValue>("velto_agent_list");
  EXPECT_EQ(core.lastRequest().header("x-velto-org"), "o 1");
}

TEST_F(VeltoAPITest, InOrgKeepsTheScopeAndLeavesTheRootAsItWas) {
  const VeltoAPI api = root(testing::scopeChoosing(core.origin(), "o2"));
  // inOrg returns a new root and leaves api alone, which the second request below confirms.
  const VeltoAPI inOrg = api.inOrg("o1");
  EXPECT_EQ(inOrg.orgScope(), api.orgScope());
  EXPECT_EQ(inOrg.server, api.server);

  (void)inOrg.spaces().tools.call<JSONValue>("velto_space_list");
  RecordedRequest sent = core.lastRequest();
  // The two headers are independent: the org named through inOrg goes in one, and the org chosen
  // in the scope still goes in the other.
  EXPECT_EQ(sent.header("x-velto-org"), "o1");
  EXPECT_EQ(sent.header("x-velto-default-org"), "o2");

  (void)api.spaces().tools.call<JSONValue>("velto_space_list");
  sent = core.lastRequest();
  // The earlier inOrg call must not leak here: the root names no org of its own and sends just the
  // scope's default.
  EXPECT_EQ(sent.header("x-velto-org"), std::nullopt);
  EXPECT_EQ(sent.header("x-velto-default-org"), "o2");
  EXPECT_EQ(api.tools.org(), std::nullopt);
}

TEST_F(VeltoAPITest, AreasShareOneSessionAndOneTokenProvider) {
  const VeltoAPI api = root();
  const ChatAPI chat = api.chat();
  // This token provider names no account, so the chat area expects none; compare the
  // session-backed test below.
  EXPECT_EQ(chat.expectedAccount, std::nullopt);
  // Shared pointers compare by address, so these checks show that the areas hold the same provider
  // and not an equal copy.
  EXPECT_EQ(api.authority().core->tokens, tokens);
  EXPECT_EQ(chat.core->tokens, tokens);

  (void)api.spaces().tools.call<JSONValue>("velto_space_list");
  (void)api.agents().tools.call<JSONValue>("velto_agent_list");
  (void)chat.tools.call<JSONValue>("velto_directory");
  (void)api.authority().core->get<JSONValue>("/api/authz/mirror");

  // Four requests give four token fetches: the provider is asked anew for each request, and no
  // area keeps a token of its own. The matching transport and server counts rule out repeated or
  // bypassing requests.
  EXPECT_EQ(tokens->fetches(), 4);
  EXPECT_EQ(transport->timeouts().size(), 4u);
  EXPECT_EQ(core.requestCount(), 4u);
}

TEST_F(VeltoAPITest, TheChatAreaActsAsTheSessionHoldersAccount) {
  constexpr std::string_view kPerson = "0a0a0a0a-0000-4000-8000-00000000000a";
  constexpr std::string_view kMessage = "0c0c0c0c-0000-4000-8000-00000000000c";
  // The server acts only for the account its token belongs to.
  core.on("POST", "/agent/api/v1/velto_message_react", [&](const RecordedRequest& request) {
    const JSONValue body = JSONValue::parse(request.body);
    const JSONValueRef account = body["expectedAccount"];
    // The fake refuses unless the request carries both the token saved below and kPerson as the
    // expected account. The reaction further down therefore succeeds only if the chat area sent
    // both.
    if (request.header("authorization") != "Bearer access-1" || !account ||
        *account.get() != JSONValue(std::string(kPerson))) {
      return Reply::json(R"({"error":"account_mismatch"})", 403);
    }
    return Reply::json(std::string(R"({"messageId":")") + std::string(kMessage) +
                       R"(","emoji":"+1","actor":{"userId":")" + std::string(kPerson) +
                       R"(","agentId":null},"reactions":[]})");
  });
  const auto keychain = std::make_shared<SessionKeychain>(SessionKeychainOptions{
      .item = {"com.velto.app", "session", std::nullopt},
      .store = std::make_shared<testing::FakeSecretStore>()});
  // The session has to be saved before reopen, which restores it from this keychain. Its account
  // is the one the chat area must later pick up.
  ASSERT_TRUE(keychain->save({.origin = core.origin(),
                              .accessToken = "access-1",
                              .refreshToken = "refresh-1",
                              .deviceID = "d",
                              .installID = "i",
                              .account = std::string(kPerson),
                              .agentID = std::nullopt,
                              .name = std::nullopt}));
  const auto session = SessionTokens::reopen(http, keychain);
  ASSERT_TRUE(session);
  // The server address comes from the restored session, so the root talks to the origin the tokens
  // were saved for.
  const VeltoAPI api({.server = session->server(), .tokens = session, .http = http});

  const ChatAPI chat = api.chat();
  EXPECT_EQ(chat.expectedAccount, std::optional<std::string>(kPerson));
  EXPECT_NO_THROW(chat.react("c1", kMessage, kPerson, "+1"));
  // Deriving a root for an org keeps the session's account, so chat there acts for the same
  // person.
  EXPECT_EQ(api.inOrg("o1").chat().expectedAccount, std::optional<std::string>(kPerson));
}

}  // namespace
}  // namespace velto
