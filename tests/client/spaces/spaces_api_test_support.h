// Test support for the spaces operations: a SpacesAPI whose tool client talks to the loopback
// fake Core server.
#ifndef VELTO_TESTS_CLIENT_SPACES_SPACES_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_SPACES_SPACES_API_TEST_SUPPORT_H_

#include "client/spaces/spaces_api.h"
#include "tests/support/tool_api_fixture.h"

namespace velto::testing {

// A SpacesAPI over plain HTTP to a fresh fake server, with a contract recorder installed.
using SpacesAPITest = ToolAPITest<SpacesAPI>;

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_SPACES_SPACES_API_TEST_SUPPORT_H_
