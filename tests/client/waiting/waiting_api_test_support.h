// Test support for the operations of the waiting area: a tool client that talks to the
// loopback fake Core server over plain HTTP, the WaitingAPI and StreamAPI made from it, and
// a contract recorder installed for each test.
#ifndef VELTO_TESTS_CLIENT_WAITING_WAITING_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_WAITING_WAITING_API_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "client/core/tool_client.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "client/waiting/stream_api.h"
#include "client/waiting/waiting_api.h"
#include "tests/client/account/account_api_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto::testing {

class WaitingAreaTest : public ::testing::Test {
 protected:
  // Answers every call of `tool` with `json`.
  void answer(std::string_view tool, std::string json) {
    core.on("POST", toolPath(tool), Reply::json(std::move(json)));
  }
  // The one request the server received.
  [[nodiscard]] RecordedRequest onlyRequest() const {
    EXPECT_EQ(core.requestCount(), 1u);
    return core.lastRequest();
  }

  ScopedContractRecorder contracts;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  ToolClient tools{VeltoServer::fromOrigin(core.origin()), tokens, http};
  WaitingAPI waiting{tools};
  StreamAPI stream{tools};
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_WAITING_WAITING_API_TEST_SUPPORT_H_
