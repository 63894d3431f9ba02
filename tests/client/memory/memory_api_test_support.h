// Test support for the memory operations: a MemoryAPI whose tool client talks to the
// loopback fake Core server, and a check of the answer tests of its operations.
#ifndef VELTO_TESTS_CLIENT_MEMORY_MEMORY_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_MEMORY_MEMORY_API_TEST_SUPPORT_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/core/velto_error.h"
#include "client/memory/memory_api.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto::testing {

// A call and the answer its tool gives: the call must fail as unreadable when `unreadable`
// is set (MemoryAPITest::expectAnswerTests).
struct AnswerCase {
  const char* name;
  const char* tool;
  std::string answer;
  std::function<void()> call;
  bool unreadable;
};

// A MemoryAPI over plain HTTP to a fresh fake server, with a contract recorder installed.
class MemoryAPITest : public ToolAPITest<MemoryAPI> {
 protected:
  // Runs each case: answers its `tool` with its `answer`; then its `call` must throw the
  // unreadable failure naming the tool when `unreadable` is set, and return otherwise.
  // `cases` is a range of AnswerCase or of records with the same members.
  template <typename Cases>
  void expectAnswerTests(const Cases& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      answer(c.tool, c.answer);
      const auto failure = failureOf<VeltoError>(c.call);
      if (c.unreadable) {
        EXPECT_THAT(failure, ::testing::Optional(IsVeltoError(
                                 VeltoError::Code::unreadable,
                                 "Velto's answer to " + std::string(c.tool) +
                                     " couldn't be read. This app may need an update.")));
      } else {
        EXPECT_NO_THROW(c.call());
      }
    }
  }
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_MEMORY_MEMORY_API_TEST_SUPPORT_H_
