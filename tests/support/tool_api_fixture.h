// Test support for the operations of an area API: a tool client that talks to the loopback
// fake Core server over plain HTTP, the area's API record made from it, a contract recorder
// installed for each test, and readers of what the server received.
#ifndef VELTO_TESTS_SUPPORT_TOOL_API_FIXTURE_H_
#define VELTO_TESTS_SUPPORT_TOOL_API_FIXTURE_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/core/curl_transport.h"
#include "client/core/tool_client.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto::testing {

// The route of `tool` on the server.
inline std::string toolPath(std::string_view tool) { return "/agent/api/v1/" + std::string(tool); }

// The failure of type E that `body` throws; none when it returns or throws something else.
template <typename E>
std::optional<E> failureOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const E& error) {
    return error;
  } catch (...) {
    return std::nullopt;
  }
  return std::nullopt;
}

// One case of ToolClientTest::expectSends: an operation, and the tool and body it must send.
struct SendCase {
  const char* name;
  std::function<void()> call;
  const char* tool;
  std::string body;
};

// One case of ToolClientTest::expectRefusedBeforeSending: an operation and the rule it breaks.
struct RefusedCase {
  const char* name;
  std::function<void()> call;
  const char* phrase;
};

// One case of a table of answers an operation must refuse: `call` after `tool` answered with
// `answer`.
struct UnreadableCase {
  const char* name;
  const char* tool;
  std::string answer;
  std::function<void()> call;
};

// A tool client over plain HTTP to a fresh fake server, with a contract recorder installed.
class ToolClientTest : public ::testing::Test {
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
  // The body of the one request the server received, after checking it went to `tool`;
  // empty when nothing arrived.
  [[nodiscard]] std::string onlyBody(std::string_view tool) const {
    EXPECT_EQ(core.requestCount(), 1u);
    if (core.requestCount() == 0) return {};
    const RecordedRequest request = core.lastRequest();
    EXPECT_EQ(request.path, toolPath(tool));
    return request.body;
  }
  // The body of the latest request, after checking it went to `tool`.
  [[nodiscard]] std::string lastBody(std::string_view tool) const {
    const RecordedRequest request = core.lastRequest();
    EXPECT_EQ(request.path, toolPath(tool));
    return request.body;
  }

  // Runs each case's `call` against a fresh request log: it must not throw, and it must send
  // exactly one request, to the case's `tool`, with the case's `body`. `cases` is any range of
  // records with `name`, `call`, `tool` and `body`.
  template <typename Cases>
  void expectSends(const Cases& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      core.clearRequests();
      ASSERT_NO_THROW(c.call());
      EXPECT_EQ(onlyBody(c.tool), c.body);
    }
  }

  // Runs each case's `call`: it must throw UnexpectedFailure after one broken precondition
  // whose message is the case's `phrase`, reported from a file ending `file`; and nothing
  // may reach the server. `cases` is any range of records with `call`, `phrase` and,
  // optionally, `name` (else the phrase names the case).
  template <typename Cases>
  void expectRefusedBeforeSending(const Cases& cases, const std::string& file) {
    for (const auto& c : cases) {
      const ::testing::ScopedTrace trace(__FILE__, __LINE__, [&c]() -> std::string {
        if constexpr (requires { c.name; }) {
          return c.name;
        } else {
          return c.phrase;
        }
      }());
      const std::size_t before = contracts.violations().size();
      EXPECT_TRUE(failureOf<UnexpectedFailure>(c.call).has_value());
      const auto violations = contracts.violations();
      ASSERT_EQ(violations.size(), before + 1);
      EXPECT_THAT(violations.back(), IsViolation(ContractKind::precondition, c.phrase, file));
    }
    EXPECT_EQ(core.requestCount(), 0u);
  }

  ScopedContractRecorder contracts;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  ToolClient tools = ToolClient({.server = VeltoServer::fromOrigin(core.origin()),
                                 .tokens = tokens,
                                 .http = http});
};

// ToolClientTest with the area's API record `api` made from its tool client.
template <typename API>
class ToolAPITest : public ToolClientTest {
 protected:
  API api{tools};
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_SUPPORT_TOOL_API_FIXTURE_H_
