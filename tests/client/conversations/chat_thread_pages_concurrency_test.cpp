// The newest thread page runs its show and sync requests as two child tasks: both are in
// flight together, and the sync is cancelled and awaited when the show fails.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/core_client.h"
#include "client/core/task.h"
#include "client/core/velto_error.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using namespace std::chrono_literals;

constexpr const char* kShowAnswer = R"({"messages":[{"id":"m1","role":"user","text":"one"}]})";

class ChatThreadPagesConcurrencyTest : public testing::ToolClientTest {
 protected:
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::string("acct-1")};
};

TEST_F(ChatThreadPagesConcurrencyTest, BothRequestsAreInFlightTogether) {
  // Each answer waits until the other request has arrived: requests made one after the
  // other would wait in vain and fail.
  const auto afterBoth = [this](Reply reply) {
    return [this, reply](const RecordedRequest&) {
      return core.waitForRequests(2, 5s) ? reply : Reply::json(R"({"error":"alone"})", 500);
    };
  };
  core.on("POST", testing::toolPath("velto_conversation_show"), afterBoth(Reply::json(kShowAnswer)));
  core.on("POST", testing::toolPath("velto_conversation_sync"),
          afterBoth(Reply::json(R"({"cursor":3,"snapshot":{"messages":[]}})")));
  const ThreadPage page = api.thread({.conversationID = "c1"});
  EXPECT_TRUE(page.messages.empty());
  EXPECT_EQ(core.requestCount(), 2U);
}

TEST_F(ChatThreadPagesConcurrencyTest, AFailedShowCancelsTheSyncAndWaitsForIt) {
  core.on("POST", testing::toolPath("velto_conversation_show"),
          Reply::json(R"({"error":"not_found"})", 404));
  // Answered only when the server stops: the call returns only because the sync child
  // was cancelled.
  core.on("POST", testing::toolPath("velto_conversation_sync"), Reply::json("{}").delayed(60s));
  std::promise<std::optional<VeltoError::Code>> failed;
  auto outcome = failed.get_future();
  auto caller = spawn([&] {
    try {
      (void)api.thread({.conversationID = "c1"});
      failed.set_value(std::nullopt);
    } catch (const VeltoError& error) {
      failed.set_value(error.code);
    }
  });
  ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready) << "the sync was not cancelled";
  EXPECT_EQ(outcome.get(), VeltoError::Code::notFound);
  caller.get();
}

TEST_F(ChatThreadPagesConcurrencyTest, CancellingTheCallerCancelsBothChildren) {
  core.on("POST", testing::toolPath("velto_conversation_show"), Reply::json(kShowAnswer).delayed(60s));
  core.on("POST", testing::toolPath("velto_conversation_sync"), Reply::json("{}").delayed(60s));
  std::promise<bool> cancelled;
  auto outcome = cancelled.get_future();
  auto caller = spawn([&] {
    try {
      (void)api.thread({.conversationID = "c1"});
      cancelled.set_value(false);
    } catch (const CancellationError&) {
      cancelled.set_value(true);
    } catch (...) {
      cancelled.set_value(false);
    }
  });
  ASSERT_TRUE(core.waitForRequests(2, 5s));
  caller.cancel();
  ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(outcome.get());
  caller.get();
}

}  // namespace
}  // namespace velto
