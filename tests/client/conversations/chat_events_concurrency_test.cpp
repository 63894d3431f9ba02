// The conversation event stream across threads: the Core client's reader and the consumer
// both run the opening step, and cancelling the consumer ends the reader and its request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_event_stream.h"
#include "client/core/client_identity.h"
#include "client/core/core_client.h"
#include "client/core/task.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "contract/cancellation_error.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

constexpr const char* kID = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kRoute = "/api/conversations/3f2504e0-4f89-41d3-9a0c-0305e82c3301/events";

class ChatEventsConcurrencyTest : public testing::ToolClientTest {
 protected:
  void SetUp() override {
    journey_reporter_testing::reset();
    journey_reporter_testing::install(
        ClientIdentity::make("mac", "2.4", "311", std::nullopt,
                             "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"),
        std::nullopt);
  }
  void TearDown() override { journey_reporter_testing::reset(); }

  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::nullopt};
};

TEST_F(ChatEventsConcurrencyTest, OpensOnceWhicheverSideComesFirst) {
  // The connected line reaches the reader while the consumer may already hold the event
  // after it: both run the opening step.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    journey_reporter_testing::reset();
    journey_reporter_testing::install(
        ClientIdentity::make("mac", "2.4", "311", std::nullopt, "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"),
        std::nullopt);
    core.on("GET", kRoute, Reply::events({": connected\ndata: 1\n\ndata: 2\n\n"}, 0ms));
    std::atomic<int> opened = 0;
    ConversationEventStream stream = api.events(kID, std::nullopt, [&] { ++opened; });
    std::string seen;
    while (auto event = stream.next()) seen += event->data;
    EXPECT_EQ(seen, "12");
    EXPECT_EQ(opened.load(), 1);
    const auto recent = journey_reporter_testing::state().queue.recent;
    ASSERT_EQ(recent.size(), 1U);
    EXPECT_EQ(recent[0].outcome, "ok");
  }
}

TEST_F(ChatEventsConcurrencyTest, CancellingTheConsumerEndsTheReaderAndLeavesQuietly) {
  // Headers only, then silence: the stream never opens.
  core.on("GET", kRoute, Reply::events({""}, 0ms).holdOpen());
  std::promise<bool> cancelled;
  auto ended = cancelled.get_future();
  auto consumer = spawn([&] {
    ConversationEventStream stream = api.events(kID);
    try {
      (void)stream.next();
      cancelled.set_value(false);
    } catch (const CancellationError&) {
      cancelled.set_value(true);
    }
  });
  ASSERT_TRUE(core.waitForRequests(1, 5s));
  consumer.cancel();
  ASSERT_EQ(ended.wait_for(5s), std::future_status::ready) << "the reader did not stop";
  EXPECT_TRUE(ended.get());
  consumer.get();
  const auto state = journey_reporter_testing::state();
  EXPECT_THAT(state.queue.recent, IsEmpty());
  EXPECT_THAT(state.queue.outcomes, IsEmpty());
  EXPECT_THAT(state.open, IsEmpty());
}

TEST_F(ChatEventsConcurrencyTest, TerminatingFromAnotherThreadEndsAWaitingConsumer) {
  core.on("GET", kRoute, Reply::events({"data: a\n\n"}, 0ms).holdOpen());
  ConversationEventStream stream = api.events(kID);
  ASSERT_TRUE(stream.next());
  auto stopper = spawn([&] { stream.terminate(); });
  EXPECT_EQ(stream.next(), std::nullopt);
  stopper.get();
  // It had opened: the ok record is the only one.
  const auto recent = journey_reporter_testing::state().queue.recent;
  ASSERT_EQ(recent.size(), 1U);
  EXPECT_EQ(recent[0].outcome, "ok");
}

}  // namespace
}  // namespace velto
