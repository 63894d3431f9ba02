// Test support for the memory operations: a MemoryAPI whose tool client talks to the
// loopback fake Core server.
#ifndef VELTO_TESTS_CLIENT_MEMORY_MEMORY_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_MEMORY_MEMORY_API_TEST_SUPPORT_H_

#include "client/memory/memory_api.h"
#include "tests/support/tool_api_fixture.h"

namespace velto::testing {

// A MemoryAPI over plain HTTP to a fresh fake server, with a contract recorder installed.
using MemoryAPITest = ToolAPITest<MemoryAPI>;

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_MEMORY_MEMORY_API_TEST_SUPPORT_H_
