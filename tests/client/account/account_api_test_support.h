// Test support for the account operations: an AccountAPI whose tool client talks to the
// loopback fake Core server.
#ifndef VELTO_TESTS_CLIENT_ACCOUNT_ACCOUNT_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_ACCOUNT_ACCOUNT_API_TEST_SUPPORT_H_

#include "client/account/account_api.h"
#include "tests/support/tool_api_fixture.h"

namespace velto::testing {

// An AccountAPI over plain HTTP to a fresh fake server, with a contract recorder installed.
using AccountAPITest = ToolAPITest<AccountAPI>;

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_ACCOUNT_ACCOUNT_API_TEST_SUPPORT_H_
