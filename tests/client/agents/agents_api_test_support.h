// Test support for the operations of AgentsAPI: the API over the loopback fake Core server,
// and the unreadable failure an operation throws for an answer it rejects.
#ifndef VELTO_TESTS_CLIENT_AGENTS_AGENTS_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_AGENTS_AGENTS_API_TEST_SUPPORT_H_

#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "client/agents/agents_api.h"
#include "client/core/velto_error.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto::testing {

// An AgentsAPI over plain HTTP to a fresh fake server, with a contract recorder installed.
using AgentsAPITest = ToolAPITest<AgentsAPI>;

// A call and the one request it must send: to `tool`, with `body` (ToolClientTest::expectSends).
struct SendCase {
  const char* name;
  std::function<void()> call;
  const char* tool;
  std::string body;
};

// A call that must be refused before sending, for the precondition `phrase`
// (ToolClientTest::expectRefusedBeforeSending).
struct RefusedCase {
  const char* name;
  std::function<void()> call;
  const char* phrase;
};

// Matches a call that throws the unreadable failure naming `tool`.
inline auto throwsUnreadable(const std::string& tool) {
  return ::testing::Throws<VeltoError>(IsVeltoError(
      VeltoError::Code::unreadable,
      "Velto's answer to " + tool + " couldn't be read. This app may need an update."));
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_AGENTS_AGENTS_API_TEST_SUPPORT_H_
