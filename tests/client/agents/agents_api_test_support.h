// Test support for the operations of AgentsAPI: the API over the loopback fake Core server,
// and the unreadable failure an operation throws for an answer it rejects.
#ifndef VELTO_TESTS_CLIENT_AGENTS_AGENTS_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_AGENTS_AGENTS_API_TEST_SUPPORT_H_

#include <gmock/gmock.h>

#include <string>

#include "client/agents/agents_api.h"
#include "client/core/velto_error.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto::testing {

// An AgentsAPI over plain HTTP to a fresh fake server, with a contract recorder installed.
using AgentsAPITest = ToolAPITest<AgentsAPI>;

// Matches a call that throws the unreadable failure naming `tool`.
inline auto throwsUnreadable(const std::string& tool) {
  return ::testing::Throws<VeltoError>(IsUnreadableAnswerTo(tool));
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_AGENTS_AGENTS_API_TEST_SUPPORT_H_
