// A ChatAPI over plain HTTP to a fresh loopback fake Core server, acting for one expected
// account, with a contract recorder installed for each test.
#ifndef VELTO_TESTS_CLIENT_CONVERSATIONS_CHAT_API_FIXTURE_H_
#define VELTO_TESTS_CLIENT_CONVERSATIONS_CHAT_API_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/core/core_client.h"
#include "client/core/curl_transport.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "contract/contract_violation.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto::testing {

inline constexpr const char* kAccount = "acct-7";

class ChatAPITest : public ::testing::Test {
 protected:
  // The messages of the violations recorded so far, in order.
  [[nodiscard]] std::vector<std::string> violationMessages() const {
    std::vector<std::string> messages;
    for (const ContractViolation& v : contracts.violations()) messages.push_back(v.message());
    return messages;
  }

  ScopedContractRecorder contracts;
  FakeCoreServer server;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  ChatAPI api{ToolClient({.server = VeltoServer::fromOrigin(server.origin()),
                          .tokens = tokens,
                          .http = http}),
              CoreClient(VeltoServer::fromOrigin(server.origin()), tokens, http),
              std::string(kAccount)};
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_CONVERSATIONS_CHAT_API_FIXTURE_H_
