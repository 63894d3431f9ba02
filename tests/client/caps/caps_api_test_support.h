// Test support for the cap operations: a CapsAPI whose tool client talks to the loopback fake
// Core server, and small helpers of the cap tests.
#ifndef VELTO_TESTS_CLIENT_CAPS_CAPS_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_CAPS_CAPS_API_TEST_SUPPORT_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "client/caps/caps_api.h"
#include "tests/support/tool_api_fixture.h"

namespace velto::testing {

// `piece` n times.
inline std::string repeated(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The violations `contracts` recorded after the first `before` of them.
inline std::vector<ContractViolation> violationsSince(const ScopedContractRecorder& contracts,
                                                      std::size_t before) {
  const auto all = contracts.violations();
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
}

// A CapsAPI over plain HTTP to a fresh fake server, with a contract recorder installed.
using CapsAPITest = ToolAPITest<CapsAPI>;

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_CAPS_CAPS_API_TEST_SUPPORT_H_
