/*
 * Checks the ChatAPI calls that show, stop, move and retry work, using the server and client of
 * the ChatAPITest fixture. Each test sets an answer for one path, makes the call and compares the
 * body of the last request as text, so key order and letter case count. Showing and retrying work
 * read the answer into a type and throw when it doesn't fit, while stop, move and delivery retry
 * hand the JSON back as it came.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_work.h"
#include "client/conversations/work_retry.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Throws;
using testing::ChatAPITest;

// The same UUID as kWork in capitals. It is sent exactly as given, and an answer that names it in
// lower case still matches.
constexpr const char* kUpperWork = "0A0A0A0A-0000-4000-8000-00000000000A";
constexpr const char* kWork = "0a0a0a0a-0000-4000-8000-00000000000a";
constexpr const char* kDevice = "0d0d0d0d-0000-4000-8000-00000000000d";
constexpr const char* kShow = "/agent/api/v1/velto_work_show";

// `rest` is pasted in right after ownerId, so it must be empty or start with a comma. An empty one
// produces work without a state.
std::string workAnswer(const std::string& id, const std::string& rest = R"(,"state":"running")") {
  return R"({"work":{"id":")" + id + R"(","ownerId":")" + kDevice + "\"" + rest + "}}";
}

TEST_F(ChatAPITest, WorkReadsTheAskedForProjection) {
  server.on("POST", kShow, Reply::json(workAnswer(kWork)));
  const ConversationWork work = api.work(kUpperWork);
  EXPECT_EQ(server.lastRequest().body, std::string(R"({"conversationId":")") + kUpperWork + "\"}");
  EXPECT_EQ(work.id, kWork);
  EXPECT_EQ(work.state, "running");

  // Three answers that must not pass as the requested work: one with another id, one without a
  // state and one with no work object at all.
  for (const std::string& answer :
       {workAnswer("0b0b0b0b-0000-4000-8000-00000000000b"), workAnswer(kWork, ""),
        std::string(R"({"other":{}})")}) {
    SCOPED_TRACE(answer);
    server.on("POST", kShow, Reply::json(answer));
    EXPECT_THAT([&] { (void)api.work(kWork); },
                Throws<VeltoError>(IsUnreadableAnswerTo("velto_work_show")));
  }
}

TEST_F(ChatAPITest, StopMoveAndDeliveryRetrySendTheirInputsAndReturnTheAnswer) {
  server.on("POST", "/agent/api/v1/velto_work_stop", Reply::json(R"({"stopping":true})"));
  // A key of 200 characters is the longest accepted; the refusal test below tries 201.
  const JSONValue stopped = api.stopWork(kUpperWork, std::string(200, 'k'));
  EXPECT_EQ(server.lastRequest().body, std::string(R"({"controlKey":")") +
                                           std::string(200, 'k') + R"(","conversationId":")" +
                                           kUpperWork + "\"}");
  EXPECT_EQ(stopped["stopping"].boolValue(), true);

  server.on("POST", "/agent/api/v1/velto_work_move", Reply::json(R"({"moved":1})"));
  const JSONValue moved = api.moveWork(kWork, kDevice, "move-1");
  EXPECT_EQ(moved["moved"].intValue(), 1);
  EXPECT_EQ(server.lastRequest().body, std::string(R"({"controlKey":"move-1","conversationId":")") +
                                           kWork + R"(","deviceId":")" + kDevice + "\"}");

  // Even a bare list is returned untouched, so no shape is demanded of this answer.
  server.on("POST", "/agent/api/v1/velto_work_delivery_retry", Reply::json(R"([1])"));
  const JSONValue retried = api.retryWorkDelivery(kWork, kDevice);
  EXPECT_TRUE(retried.array());
  EXPECT_EQ(server.lastRequest().body,
            std::string(R"({"conversationId":")") + kWork + R"(","deliveryId":")" + kDevice + "\"}");
}

// `wait` is left out of the body when false instead of being sent as false.
TEST_F(ChatAPITest, RetrySendsWaitOnlyWhenTrue) {
  const std::string path = "/agent/api/v1/velto_work_retry";
  server.on("POST", path, Reply::json(R"({"retried":false})"));
  EXPECT_EQ(api.retryWork(kWork, 3, false), (WorkRetry{false, std::nullopt}));
  EXPECT_EQ(server.lastRequest().body,
            std::string(R"({"conversationId":")") + kWork + R"(","turnId":3})");

  // The words come back trimmed: " Retrying now " becomes "Retrying now".
  server.on("POST", path, Reply::json(R"({"retried":true,"words":" Retrying now "})"));
  EXPECT_EQ(api.retryWork(kWork, 3, true), (WorkRetry{true, "Retrying now"}));
  EXPECT_EQ(server.lastRequest().body,
            std::string(R"({"conversationId":")") + kWork + R"(","turnId":3,"wait":true})");

  // A text is not taken for a boolean. Without a real true or false the outcome is unknown, so the
  // call throws.
  server.on("POST", path, Reply::json(R"({"retried":"yes"})"));
  EXPECT_THAT([&] { (void)api.retryWork(kWork, 3, false); },
              Throws<VeltoError>(IsUnreadableAnswerTo("velto_work_retry")));
}

// Seven calls give seven violations in the same order and no request. Each breaks one rule, apart
// from the move that breaks two and reports only the first.
TEST_F(ChatAPITest, WorkOperationsRefuseBrokenArgumentsBeforeSending) {
  EXPECT_THROW((void)api.work("work-1"), UnexpectedFailure);
  EXPECT_THROW((void)api.stopWork(kWork, ""), UnexpectedFailure);
  EXPECT_THROW((void)api.stopWork(kWork, std::string(201, 'k')), UnexpectedFailure);
  // The device is looked at before the key.
  EXPECT_THROW((void)api.moveWork(kWork, "studio", ""), UnexpectedFailure);
  EXPECT_THROW((void)api.moveWork(kWork, kDevice, ""), UnexpectedFailure);
  // Zero is refused as a turn, while the retry test above sends 3.
  EXPECT_THROW((void)api.retryWork(kWork, 0, false), UnexpectedFailure);
  EXPECT_THROW((void)api.retryWorkDelivery(kWork, "d1"), UnexpectedFailure);
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_THAT(violationMessages(),
              ElementsAre("work is its execution conversation UUID", "a stable Stop request key",
                          "a stable Stop request key",
                          "work and the computer to run it on are UUIDs",
                          "a stable move request key", "a cut-off turn",
                          "one saved report of owned work"));
}

}  // namespace
}  // namespace velto
