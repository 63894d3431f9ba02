#include "client/conversations/chat_search_hit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::at;

ThreadMessage message(std::optional<std::string> agent, std::optional<std::string> author) {
  ThreadMessage::Parts parts;
  parts.id = "m1";
  parts.at = at("2024-05-01T10:00:00Z");
  parts.agent = std::move(agent);
  parts.authorName = std::move(author);
  return ThreadMessage::make(std::move(parts));
}

TEST(ChatSearchHit, SavedHitNamesTheAgentThenTheAuthorThenSomeone) {
  ScopedContractRecorder contracts;
  const auto hit = ChatSearchHit::saved(message("@scout", "Ann"), "c1", "d1", "s1", "hello", "r1");
  EXPECT_EQ(hit, (ChatSearchHit{"c1", std::nullopt, "s1", "d1", "r1", "m1",
                                at("2024-05-01T10:00:00Z"), "@scout", "hello", {}}));
  EXPECT_EQ(ChatSearchHit::saved(message(std::nullopt, "Ann"), "c1", {}, {}, "x", {}).who, "Ann");
  EXPECT_EQ(ChatSearchHit::saved(message(std::nullopt, std::nullopt), "c1", {}, {}, "x", {}).who,
            "Someone");
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(ChatSearchHit, EmptyPartsBreakTheRuleAndStillMakeAHit) {
  ScopedContractRecorder contracts;
  const auto hit = ChatSearchHit::saved(message(std::nullopt, std::nullopt), "c1", {}, {}, "", {});
  EXPECT_EQ(hit.snippet, "");
  (void)ChatSearchHit::saved(message(std::nullopt, std::nullopt), "", {}, {}, "x", {});
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a saved hit identifies its message and words",
                                      "VeltoClient/chat_search_hit.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a saved hit identifies its message and words",
                                      "VeltoClient/chat_search_hit.cpp")));
}

}  // namespace
}  // namespace velto
