/*
 * Checks ChatAPI's search from arguments to page: the body sent, the hits read back, the cut to
 * the page size, and the errors at either end. The fixture's local server gives the reply set by
 * answer() and records what arrived. A faulty single result is skipped, an answer without a
 * results array throws VeltoError, and broken arguments are refused before a request is made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Throws;

constexpr const char* kTool = "velto_conversation_search";

// `count` readable results whose message ids are m0, m1, ...
std::string results(int count) {
  std::string items;
  for (int i = 0; i < count; ++i) {
    if (i > 0) items += ",";
    items += R"({"conversationId":"c","messageId":"m)" + std::to_string(i) +
             R"(","snippet":{"text":"x"}})";
  }
  return "[" + items + "]";
}

class ChatSearchTest : public testing::ToolClientTest {
 protected:
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::nullopt};
};

TEST_F(ChatSearchTest, SendsTheWordsUntrimmedAndReadsThePage) {
  // The second result has no conversationId and is skipped; the third repeats m1 and stays, so a
  // page may hold the same message twice. The cursor 77 becomes text, while the total "12" becomes
  // a number.
  answer(kTool, R"({"results":[{"conversationId":"c","messageId":"m1","snippet":{"text":"hi"}},)"
                R"({"messageId":"m2"},)"
                R"({"conversationId":"c","messageId":"m1","snippet":{"text":"again"}}],)"
                R"("next":77,"total":"12"})");
  const ChatSearchPage page = api.search({.words = "  plans", .conversationID = "c1",
                                          .discussionID = "d1", .cursor = "cur", .limit = 3});
  EXPECT_EQ(JSONValue::parse(onlyBody(kTool)),
            JSONValue::parse(R"({"query":"  plans","conversationId":"c1","discussionId":"d1",)"
                             R"("cursor":"cur","limit":3})"));
  ASSERT_EQ(page.hits.size(), 2U) << "unreadable hits dropped, repeats kept";
  EXPECT_EQ(page.hits[1].snippet, "again");
  EXPECT_EQ(page.next, "77");
  EXPECT_EQ(page.total, 12);

  answer(kTool, R"({"results":[]})");
  // 200 characters is the longest query accepted. The body holds nothing but the query, so unset
  // options are left out, not sent as null.
  const ChatSearchPage empty = api.search({.words = std::string(200, 'w')});
  EXPECT_EQ(JSONValue::parse(lastBody(kTool)),
            JSONValue(JSONValue::Object{{"query", std::string(200, 'w')}}));
  EXPECT_EQ(empty, ChatSearchPage{});
}

TEST_F(ChatSearchTest, ResultsBeyondTheBoundAreCut) {
  struct Case {
    std::optional<std::int64_t> limit;
    int sent;
    std::size_t kept;
  };
  // Without a limit the bound is 50: 51 results are cut to 50 and exactly 50 pass whole. A limit
  // of 2 cuts 3 to 2. A server that sends too many breaks no contract rule.
  const Case cases[] = {{std::nullopt, 51, 50}, {std::nullopt, 50, 50}, {2, 3, 2}, {50, 60, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    answer(kTool, R"({"results":)" + results(c.sent) + "}");
    const ChatSearchPage page = api.search({.words = "x", .limit = c.limit});
    ASSERT_EQ(page.hits.size(), c.kept);
    // Proves that the cut falls at the end: of 51 results, the last one kept is m49.
    EXPECT_EQ(page.hits.back().messageID, "m" + std::to_string(c.kept - 1));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatSearchTest, AnAnswerWithoutAResultsArrayIsUnreadable) {
  for (const char* body : {R"({"results":{}})", R"({"hits":[]})"}) {
    SCOPED_TRACE(body);
    answer(kTool, body);
    EXPECT_THAT([&] { (void)api.search({.words = "x"}); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to velto_conversation_search couldn't be read. This app may "
                    "need an update.")));
  }
}

TEST_F(ChatSearchTest, BrokenArgumentsThrowBeforeSending) {
  struct Case {
    const char* phrase;
    std::function<void()> call;
  };
  // Blank words are refused even though spaces around real words are sent as typed. A discussion
  // needs its conversation beside it, and the limits 0 and 51 sit just outside the range of 1 to
  // 50.
  const Case cases[] = {
      {"words to find, at most 200 characters", [&] { (void)api.search({.words = " \n\t"}); }},
      {"words to find, at most 200 characters", [&] { (void)api.search({.words = std::string(201, 'w')}); }},
      {"a conversation is named by its id", [&] { (void)api.search({.words = "x",
                                                                    .conversationID = "c 1"}); }},
      {"a discussion narrows one conversation",
       [&] { (void)api.search({.words = "x", .discussionID = "d1"}); }},
      {"a page of 1 to 50", [&] { (void)api.search({.words = "x", .limit = 0}); }},
      {"a page of 1 to 50", [&] { (void)api.search({.words = "x", .limit = 51}); }},
  };
  expectRefusedBeforeSending(cases, "chat_search.cpp");
}

}  // namespace
}  // namespace velto
