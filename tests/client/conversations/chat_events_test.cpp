/*
 * Exercises the chat event stream and the account id lookup against a fake Core server, checking
 * both what goes over the wire and what the journey reporter records. A stream test registers a
 * reply on `core`, opens a stream through `api`, reads it with next(), then inspects the recorded
 * request and the reporter's state. That state is shared by the whole process, so it has to be
 * reset and a reporter installed before a stream is opened. A broken contract shows up in
 * `contracts`, in one test beside a thrown failure and in another while the call carries on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_event_stream.h"
#include "client/core/client_identity.h"
#include "client/core/core_client.h"
#include "client/core/server_sent_event.h"
#include "client/core/velto_error.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

// The same id in two spellings, so a request that matches kRoute proves the client lower-cased it.
constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kRoute = "/api/conversations/3f2504e0-4f89-41d3-9a0c-0305e82c3301/events";

// The chat API on the fake server, with the journey reporter recording in memory.
class ChatEventsTest : public testing::ToolClientTest {
 protected:
  void SetUp() override {
    journey_reporter_testing::reset();
    journey_reporter_testing::install(
        ClientIdentity::make("mac", "2.4", "311", std::nullopt,
                             "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"),
        std::nullopt);
  }
  void TearDown() override { journey_reporter_testing::reset(); }

  // Every event until the stream ends; the failure that ended it, rethrown.
  static std::vector<ServerSentEvent> drain(ConversationEventStream& stream) {
    // An exception from next() leaves through here and takes the events gathered so far with it,
    // so a test that expects a failure calls next() itself.
    std::vector<ServerSentEvent> events;
    while (auto event = stream.next()) events.push_back(std::move(*event));
    return events;
  }

  static JourneyReporter::State journeys() { return journey_reporter_testing::state(); }

  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::nullopt};
};

TEST_F(ChatEventsTest, ResumesAfterTheLastEventOrCatchesUp) {
  struct Case {
    const char* name;
    std::optional<std::string> after;
    std::optional<std::string> catchup;
  };
  const Case cases[] = {
      {"resumed", "41", std::nullopt},
      {"caught up", std::nullopt, "latest"},
  };
  // The first chunk is an SSE comment and yields no event. The last has no id line, so it keeps
  // the last id seen, 42, and with no event line both events get the type "message".
  core.on("GET", kRoute, Reply::events({": connected\n\n", "id: 42\ndata: a\n\n", "data: b\n\n"}, 0ms));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh recorder and an emptied request list, the second case would find two records
    // and two requests where exactly one is expected.
    journey_reporter_testing::reset();
    journey_reporter_testing::install(
        ClientIdentity::make("mac", "2.4", "311", std::nullopt, "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"),
        std::nullopt);
    core.clearRequests();
    int opened = 0;
    ConversationEventStream stream = api.events(kUpper, c.after, [&] { ++opened; });
    EXPECT_THAT(drain(stream), ElementsAre(ServerSentEvent("42", "message", "a"),
                                           ServerSentEvent("42", "message", "b")));
    EXPECT_EQ(opened, 1);

    const RecordedRequest sent = onlyRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, kRoute);
    // Both sides are optional, so each case also checks that the other mechanism is absent: "41"
    // goes out as the header with no query, and no id gives catchup=latest with no header.
    EXPECT_EQ(sent.header("last-event-id"), c.after);
    EXPECT_EQ(sent.queryValue("catchup"), c.catchup);
    EXPECT_EQ(sent.query.size(), c.catchup ? 1U : 0U);
    EXPECT_EQ(sent.header("x-velto-journey"), "chat.live");

    // Opened once, recorded ok once, under the request id the request carried.
    const auto recent = journeys().queue.recent;
    ASSERT_EQ(recent.size(), 1U);
    EXPECT_EQ(recent[0].journey, "chat.live");
    EXPECT_EQ(recent[0].outcome, "ok");
    EXPECT_EQ(sent.header("x-velto-request-id"), recent[0].requestID);
    EXPECT_THAT(journeys().open, IsEmpty());
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The malformed id is recorded as a violation but does not stop the call. The route is registered
// in lower case, so the event arrives only if the id was lower-cased anyway.
TEST_F(ChatEventsTest, AnIDThatIsNoUUIDIsReportedAndStillSentLowerCased) {
  core.on("GET", "/api/conversations/not-a-uuid/events", Reply::events({"data: a\n\n"}, 0ms));
  ConversationEventStream stream = api.events("Not-A-UUID");
  EXPECT_EQ(drain(stream).size(), 1U);
  EXPECT_EQ(onlyRequest().path, "/api/conversations/not-a-uuid/events");
  ASSERT_EQ(contracts.violations().size(), 1U);
  EXPECT_EQ(contracts.violations()[0].message(), "a conversation's id is a UUID");
}

TEST_F(ChatEventsTest, AStreamThatEndsBeforeOpeningLeavesItsAttemptQuietly) {
  core.on("GET", kRoute, Reply::events({": keep-alive\n\n"}, 0ms));
  int opened = 0;
  ConversationEventStream stream = api.events(kUpper, std::nullopt, [&] { ++opened; });
  EXPECT_THAT(drain(stream), IsEmpty());
  EXPECT_EQ(stream.next(), std::nullopt);
  // A keep-alive comment alone does not count as opening, so the attempt leaves neither a success
  // nor a failure behind.
  EXPECT_EQ(opened, 0);
  const auto state = journeys();
  EXPECT_THAT(state.queue.recent, IsEmpty());
  EXPECT_THAT(state.queue.outcomes, IsEmpty());
  EXPECT_THAT(state.open, IsEmpty());
}

TEST_F(ChatEventsTest, ARefusedOpeningFailsTheStreamAndTheAttemptOnce) {
  core.on("GET", kRoute, Reply::json(R"({"error":"not_found","message":"No such conversation."})", 404));
  ConversationEventStream stream = api.events(kUpper);
  try {
    (void)stream.next();
    ADD_FAILURE() << "expected the not-found failure";
  } catch (const VeltoError& error) {
    EXPECT_EQ(error.code, VeltoError::Code::notFound);
    EXPECT_EQ(error.status, 404);
  }
  // The failure stays, and is recorded once.
  EXPECT_THROW((void)stream.next(), VeltoError);
  const auto state = journeys();
  // next() threw twice, yet there is one outcome: reading the failure again does not record it
  // again.
  ASSERT_EQ(state.queue.outcomes.size(), 1U);
  EXPECT_EQ(state.queue.outcomes[0].journey, "chat.live");
  EXPECT_EQ(state.queue.outcomes[0].outcome, "http");
  EXPECT_EQ(state.queue.outcomes[0].status, 404);
  EXPECT_EQ(state.queue.recent.size(), 1U);
}

TEST_F(ChatEventsTest, AResumeIDWithALineFeedEndsAtOnceAsALocalFailure) {
  // events() returns normally even here, and the bad id surfaces at the first next(). A line feed
  // would split the header value into a second header line, so nothing is sent and there is no
  // answer to take a status or code from.
  ConversationEventStream stream = api.events(kUpper, "41\nX-Evil: 1");
  EXPECT_THROW((void)stream.next(), UnexpectedFailure);
  EXPECT_EQ(core.requestCount(), 0U);
  const auto outcomes = journeys().queue.outcomes;
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_EQ(outcomes[0].outcome, "local");
  EXPECT_EQ(outcomes[0].status, std::nullopt);
  EXPECT_EQ(outcomes[0].code, std::nullopt);
  EXPECT_THAT(contracts.violations(), ElementsAre(::testing::Property(
                                          &ContractViolation::message,
                                          "an event id is one header line")));
}

TEST_F(ChatEventsTest, ADroppedStreamThatNeverOpenedRecordsNothing) {
  core.on("GET", kRoute, Reply::events({""}, 0ms).holdOpen());
  {
    ConversationEventStream stream = api.events(kUpper);
    // next() is never called, so the request arriving shows that the stream connects by itself.
    // Waiting for it makes sure the stream is destroyed with a request under way rather than
    // before one began.
    ASSERT_TRUE(core.waitForRequests(1, 5s));
  }
  const auto state = journeys();
  EXPECT_THAT(state.queue.recent, IsEmpty());
  EXPECT_THAT(state.queue.outcomes, IsEmpty());
  EXPECT_THAT(state.open, IsEmpty());
}

TEST_F(ChatEventsTest, CoreUserIDIsALowerCaseUUIDOrNothing) {
  struct Case {
    const char* name;
    const char* answer;
    std::optional<std::string> id;
    std::optional<std::string> unreadable;  // the name of the unreadable failure
  };
  // A missing or empty coreId means there is no id, while one that is present but malformed is a
  // failure. So is an answer without a person object, even when a valid coreId sits at the top
  // level.
  const Case cases[] = {
      {"upper case", R"({"person":{"coreId":"3F2504E0-4F89-41D3-9A0C-0305E82C3301"}})",
       "3f2504e0-4f89-41d3-9a0c-0305e82c3301", std::nullopt},
      {"empty", R"({"person":{"coreId":""}})", std::nullopt, std::nullopt},
      {"absent", R"({"person":{}})", std::nullopt, std::nullopt},
      {"no UUID", R"({"person":{"coreId":"user-7"}})", std::nullopt,
       "canonical account identity"},
      {"no person", R"({"coreId":"3F2504E0-4F89-41D3-9A0C-0305E82C3301"})", std::nullopt,
       "velto_status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_status", c.answer);
    if (c.unreadable) {
      EXPECT_THAT([&] { (void)api.coreUserID(); },
                  Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                                  VeltoError::unreadable(*c.unreadable).message)));
    } else {
      EXPECT_EQ(api.coreUserID(), c.id);
    }
    EXPECT_EQ(lastBody("velto_status"), "{}");
  }
}

}  // namespace
}  // namespace velto
