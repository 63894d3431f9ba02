// Runs a piece of a test in development mode, where a broken contract rule stops the process
// with status 70: for showing that bad server data never reaches a contract check.
//
//   expectNoStop([&] { (void)api.choices(std::nullopt); });
//
// Header-only; link VeltoContract and GoogleTest.
#ifndef VELTO_TESTS_SUPPORT_STOP_MODE_H_
#define VELTO_TESTS_SUPPORT_STOP_MODE_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "contract/contract.h"

namespace velto::testing {

// Runs `body` in a child process started afresh (the test runs again up to this point, its
// fixture and fake servers included) with VELTO_CONTRACTS=stop and no contract handler, and
// expects the child to end with status 0: whatever `body` throws is caught, and a broken rule
// inside it stops the child with status 70, which fails the test.
inline void expectNoStop(const std::function<void()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("VELTO_CONTRACTS", "stop", 1);
        Contract::onFailure({});
        try {
          body();
        } catch (...) {
        }
        std::exit(Contract::mode() == Contract::Mode::development ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_SUPPORT_STOP_MODE_H_
