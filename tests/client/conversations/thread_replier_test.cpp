#include "client/conversations/thread_replier.h"

#include <gtest/gtest.h>

#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

TEST(ThreadReplier, IsAgentWithAnAgentIdOrName) {
  EXPECT_FALSE((ThreadReplier{"u", "Ana", std::nullopt, std::nullopt}).isAgent());
  EXPECT_TRUE((ThreadReplier{std::nullopt, std::nullopt, "a", std::nullopt}).isAgent());
  EXPECT_TRUE((ThreadReplier{std::nullopt, std::nullopt, std::nullopt, "Scout"}).isAgent());
}

TEST(ThreadReplier, StoredFormKeepsOnlyPresentKeys) {
  const ThreadReplier replier{"u", std::nullopt, std::nullopt, "Scout"};
  EXPECT_EQ(StoredForm::encodeJSON(replier), R"({"agentName":"Scout","userID":"u"})");
  testing::expectRoundTrip(replier);
  EXPECT_EQ(StoredForm::decodeJSON<ThreadReplier>("{}"), ThreadReplier{});
}

}  // namespace
}  // namespace velto
