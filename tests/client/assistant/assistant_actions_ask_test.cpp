// Asking Velto through the assistant actions, against the loopback fake Core server, with a
// clock whose sleeps pass at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/assistant/assistant_actions.h"
#include "client/core/clock.h"
#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/task.h"
#include "client/core/text.h"
#include "contract/cancellation_error.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::toolPath;
using namespace std::chrono_literals;
using Code = VeltoError::Code;

::testing::Matcher<const VeltoError&> hasCode(Code code) {
  // Compares the code alone, for tests in which the message is not part of the promise.
  return ::testing::Field(&VeltoError::code, code);
}

constexpr const char* kDefault = "velto_conversation_default";
constexpr const char* kSend = "velto_message_send";
constexpr const char* kShow = "velto_conversation_show";
// Named only so that a test can show that the watch does not call it.
constexpr const char* kSync = "velto_conversation_sync";

// A show page whose one turn is done and answered by "m2"; `reply` is m2's text.
std::string answeredPage(const std::string& reply) {
  // The reply is pasted into the JSON unescaped, so it must hold no quotes, backslashes or line
  // breaks.
  return R"({"messages":[{"id":"m1","role":"user","text":"hi","seq":1},
    {"id":"m2","role":"assistant","text":")" + reply + R"(","seq":2}],
    "turns":[{"turnId":"t1","state":"completed","userMessageId":"m1","assistantMessageId":"m2"}]})";
}

// Each test starts with a default conversation c1 and a send that queues turn t1. A test replaces
// either answer, or adds answers for the show reads, before it calls ask, and then judges by the
// requests the fake server recorded and the sleeps the clock noted.
class AssistantAskTest : public testing::ToolClientTest {
 protected:
  void SetUp() override {
    answer(kDefault, R"({"conversationId":"c1"})");
    answer(kSend, R"({"turnId":"t1","state":"queued"})");
  }
  // Answers the show reads in turn with `replies`; the last one answers every later read.
  void showInTurn(std::vector<Reply> replies) {
    core.on("POST", toolPath(kShow), [this, replies](const RecordedRequest&) {
      // The count before this read picks the reply: with two replies, reads 0, 1 and 2 get the
      // first, the second and the second again. The list must not be empty, or size() - 1 would
      // wrap around.
      const std::size_t n = reads.fetch_add(1);
      return replies[std::min(n, replies.size() - 1)];
    });
  }
  [[nodiscard]] std::vector<std::string> paths() const {
    std::vector<std::string> paths;
    for (const RecordedRequest& request : core.requests()) paths.push_back(request.path);
    return paths;
  }
  // Gives the body of the first send, or an empty value when nothing was sent.
  [[nodiscard]] JSONValue sent() const {
    for (const RecordedRequest& request : core.requests()) {
      if (request.path == toolPath(kSend)) return JSONValue::parse(request.body);
    }
    return JSONValue();
  }

  std::atomic<std::size_t> reads{0};
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  VeltoAPI api = VeltoAPI({.server = VeltoServer::fromOrigin(core.origin()),
                           .tokens = tokens,
                           .http = http});
  // Members are built in the order they are declared, so api and clock must stay above this one,
  // which is made from them.
  AssistantActions actions{api, clock};
};

TEST_F(AssistantAskTest, SendsOnceThenReadsTheNewestPageUntilTheReply) {
  // The first page shows the turn still running, so the reply can only come from a second read.
  showInTurn({Reply::json(R"({"messages":[],"turns":[{"turnId":"t1","state":"running"}]})"),
              Reply::json(answeredPage("  Tuesday at ten.  "))});
  EXPECT_EQ(actions.ask("  When is the dentist?\n", 30s),
            AssistantAnswer::answered("Tuesday at ten."));

  // The reads repeat but the send does not, since a second send would ask the question twice.
  EXPECT_THAT(paths(), ElementsAre(toolPath(kDefault), toolPath(kSend), toolPath(kShow),
                                   toolPath(kShow)));
  const JSONValue body = sent();
  EXPECT_EQ(body["conversationId"].string(), "c1");
  EXPECT_EQ(body["text"].string(), "When is the dentist?");
  // A missing key becomes empty text and fails the UUID check below with a clear message.
  const std::string key(body["clientMessageKey"].string().value_or(""));
  EXPECT_TRUE(isUUIDString(key)) << key;
  EXPECT_EQ(key, text::lowercased(key));
  EXPECT_EQ(JSONValue::parse(core.lastRequest().body),
            JSONValue::parse(R"({"conversationId":"c1","limit":20})"));
  // Two sleeps for two reads: the watch waits two seconds before each read, the first included.
  EXPECT_THAT(clock->sleeps(), ElementsAre(2s, 2s));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AssistantAskTest, AWaitOfZeroSendsAndReadsNothing) {
  showInTurn({Reply::json(answeredPage("never read"))});
  // Zero is a valid wait that means send and do not watch. The finished page is on offer to show
  // that it is not fetched.
  EXPECT_EQ(actions.ask("hello", 0s), AssistantAnswer::working());
  EXPECT_THAT(paths(), ElementsAre(toolPath(kDefault), toolPath(kSend)));
  EXPECT_THAT(clock->sleeps(), IsEmpty());
}

TEST_F(AssistantAskTest, WorkingWhenNoReplyComesBeforeTheDeadline) {
  showInTurn({Reply::json(R"({"messages":[],"turns":[{"turnId":"t1","state":"running"}]})")});
  // The clock stands at 0, 2 and 4 seconds when the 5 second deadline is tested and passes. At 6
  // it is over, so the last read falls after the deadline.
  EXPECT_EQ(actions.ask("hello", 5s), AssistantAnswer::working());
  // Reads at 2, 4 and 6 seconds: the deadline is tested before each sleep.
  EXPECT_EQ(reads.load(), 3u);
  EXPECT_THAT(paths(), ::testing::Not(::testing::Contains(toolPath(kSync))));
}

TEST_F(AssistantAskTest, ReadsThatFindTheServerAwayOnlyWait) {
  // A dropped connection and a 503 both count as no news yet, so the watch goes on and the third
  // read brings the reply.
  showInTurn({Reply::hangUp(), Reply::json(R"({"error":"unavailable"})", 503),
              Reply::json(answeredPage("Yes."))});
  EXPECT_EQ(actions.ask("Is it raining?", 60s), AssistantAnswer::answered("Yes."));
  EXPECT_EQ(reads.load(), 3u);
}

TEST_F(AssistantAskTest, OtherReadFailuresEndTheCallAfterTheSend) {
  // A 404 is not taken for a server that is away, so the first one ends the watch. The message has
  // already been sent by then, so an exception from ask does not mean that nothing was asked.
  showInTurn({Reply::json(R"({"error":"not_found"})", 404)});
  EXPECT_THAT([&] { (void)actions.ask("hello", 10s); },
              Throws<VeltoError>(hasCode(Code::notFound)));
  EXPECT_THAT(paths(), ElementsAre(toolPath(kDefault), toolPath(kSend), toolPath(kShow)));
}

TEST_F(AssistantAskTest, ALongReplyIsShortenedToBeSpoken) {
  const std::string reply = std::string(700, 'a');
  showInTurn({Reply::json(answeredPage(reply))});
  const AssistantAnswer answer = actions.ask("hello", 10s);
  EXPECT_EQ(answer.kind, AssistantAnswer::Kind::answered);
  // 700 letters become 599 and an ellipsis, 600 characters in all.
  EXPECT_EQ(answer.reply, std::string(599, 'a') + "\u2026");
}

TEST_F(AssistantAskTest, RefusedBeforeAnythingIsSent) {
  const std::string longest(AssistantActions::longestRequest, 'x');
  struct Case {
    const char* name;
    std::string request;
  };
  const Case blankOrLong[] = {
      {"empty", ""}, {"white space", " \n\t "}, {"too long", longest + "x"}};
  // A bad request is the user's to correct, so it comes back as invalid input with words to show
  // and leaves no violation.
  for (const Case& c : blankOrLong) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { (void)actions.ask(c.request, 10s); },
                Throws<VeltoError>(IsVeltoError(Code::invalidInput,
                                                "Say what to ask your Velto, in under 10,000 "
                                                "characters.")));
  }
  struct WaitCase {
    const char* name;
    std::chrono::nanoseconds wait;
  };
  const WaitCase waits[] = {{"61 seconds", 61s}, {"minus a second", -1s}};
  for (const WaitCase& c : waits) {
    SCOPED_TRACE(c.name);
    // A wait outside zero to sixty seconds is the calling code's mistake, so it throws
    // UnexpectedFailure and records a violation: two waits, two entries below.
    EXPECT_THROW((void)actions.ask("hello", c.wait), UnexpectedFailure);
  }
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a wait of at most a minute",
                                      "assistant_actions_ask.cpp"),
                          IsViolation(ContractKind::precondition, "a wait of at most a minute",
                                      "assistant_actions_ask.cpp")));
  // Not even the default conversation was looked up. This has to be checked before the last call,
  // which does reach the server.
  EXPECT_EQ(core.requestCount(), 0u);

  // The longest request and the longest wait pass.
  showInTurn({Reply::json(answeredPage("ok"))});
  EXPECT_EQ(actions.ask(longest, 60s), AssistantAnswer::answered("ok"));
}

TEST_F(AssistantAskTest, ADefaultConversationWithAnUnplainIDIsUnreadable) {
  // The space makes the id unfit for use, and the path list below shows that the call stops before
  // the send.
  answer(kDefault, R"({"conversationId":"c 1"})");
  // The expected message is taken from VeltoError itself, so the test does not repeat its wording.
  const VeltoError unreadable = VeltoError::unreadable(kDefault);
  EXPECT_THAT([&] { (void)actions.ask("hello", 10s); },
              Throws<VeltoError>(IsVeltoError(Code::unreadable, unreadable.message)));
  EXPECT_THAT(paths(), ElementsAre(toolPath(kDefault)));
}

TEST_F(AssistantAskTest, ASendFailureIsThrownUnchanged) {
  core.on("POST", toolPath(kSend), Reply::json(R"({"error":"forbidden"})", 403));
  EXPECT_THAT([&] { (void)actions.ask("hello", 10s); },
              Throws<VeltoError>(hasCode(Code::notAllowed)));
  // After a refused send there is no turn to watch, so no show read follows and the send is not
  // tried again.
  EXPECT_THAT(paths(), ElementsAre(toolPath(kDefault), toolPath(kSend)));
}

TEST_F(AssistantAskTest, CancellationDuringTheWatchEndsTheCall) {
  std::stop_source stop;
  // The stop is requested from inside the first read, so it arrives while ask is watching. The
  // page returned holds no turn, and with time left on the wait only the cancellation can end the
  // call here.
  core.on("POST", toolPath(kShow), [&](const RecordedRequest&) {
    reads.fetch_add(1);
    stop.request_stop();
    return Reply::json(R"({"messages":[],"turns":[]})");
  });
  EXPECT_THROW((void)withCancellation(stop.get_token(), [&] { return actions.ask("hello", 10s); }),
               CancellationError);
  // One read shows that the watch stopped at once instead of running on to its deadline.
  EXPECT_EQ(reads.load(), 1u);
  EXPECT_THAT(paths(), ElementsAre(toolPath(kDefault), toolPath(kSend), toolPath(kShow)));
}

TEST_F(AssistantAskTest, WithoutATurnIDTheTurnIsFoundByTheSendsKey) {
  // Without a turn id in this answer, the watch has only the key it sent to recognise its turn by.
  answer(kSend, R"({"state":"queued"})");
  core.on("POST", toolPath(kShow), [this](const RecordedRequest&) {
    // The key is made inside ask, so the handler reads it back from the recorded send, which comes
    // before any show read.
    const JSONValue body = sent();
    const std::string key(body["clientMessageKey"].string().value_or("?"));
    // The turn names no assistant message either, so the reply has to be found from the messages:
    // m3, the assistant message after m1, with the user's m2 between them.
    return Reply::json(R"({"messages":[{"id":"m1","role":"user","text":"hi","seq":1},
      {"id":"m2","role":"user","text":"more","seq":2},
      {"id":"m3","role":"assistant","text":" Sure. ","seq":3}],
      "turns":[{"turnId":"other","state":"completed","clientMessageKey":")" +
                       key + R"(","userMessageId":"m1"}]})");
  });
  EXPECT_EQ(actions.ask("hi", 10s), AssistantAnswer::answered("Sure."));
}

}  // namespace
}  // namespace velto
