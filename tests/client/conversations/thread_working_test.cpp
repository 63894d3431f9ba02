/*
 * Checks how the JSON of a thread's working state is read, member by member, and what is derived
 * from it afterwards. Most tests build an object through working(), which hands it to
 * ThreadWorking::read, while others call the nested readers directly to isolate their limits. A
 * missing phase refuses the whole state, whereas a bad optional member falls back or disappears on
 * its own. The last test follows elapsed() through its possible starting times with fixed dates,
 * so no result depends on the real clock.
 */
#include "client/conversations/thread_working.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;
using testing::at;

constexpr const char* kUUID = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

// Callers pass bare members without the outer braces, which lets a test put a phase in front of
// the members it varies.
std::optional<ThreadWorking> working(const std::string& members) {
  return ThreadWorking::read(JSONValue::parse("{" + members + "}"));
}

TEST(ThreadWorking, ReadsAFullWorkingState) {
  ScopedContractRecorder contracts;
  // Snake_case and camelCase keys are mixed on purpose, as in "message_id" beside "requestId", so
  // one reading covers both spellings.
  const auto read = working(std::string(R"(
    "phase":"choosing", "message_id":"m1", "since":"2024-05-01T10:00:00Z", "stoppable":true,
    "also_waiting":"12", "answer_as":{"name":" Ada "},
    "progress":{"schema":"velto-work-progress/v1","requestId":"req-1","sequence":3,
                "state":"running","requestedAt":"2024-05-01T10:00:00Z",
                "observedAt":"2024-05-01T10:01:00Z","terminal":false},
    "request":{"text":"  Fix it ","truncated":true,"author_name":"Ana","agentName":"Scout",
               "sentAt":"2024-05-01T09:59:00Z"},
    "waiting":{"reason":"approval","words":"Approve the mail",
               "approval_url":"HTTPS://a.example/ok"},
    "chosen_device":{"label":"Mac mini","platform":"macos","account_proven":false,
                     "checkedInAt":"2024-05-01T09:00:00Z","takesAssistant":"yes",
                     "voucher":{"label":"Laptop","live":true}},
    "choice":{"kind":"task","words":"Which task?","choose_by":"2024-05-01T11:00:00Z",
              "tasks":[{"messageId":")") + kUUID + R"(","authorName":"Ana","text":"Plan"}]})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->phase, "choosing");
  ASSERT_TRUE(read->progress);
  EXPECT_EQ(read->progress->requestID, "req-1");
  EXPECT_EQ(read->messageID, "m1");
  EXPECT_EQ(read->deviceLabel, "Mac mini");
  // This comes from "account_proven":false in the chosen device; the JSON has no signed-out member
  // of its own.
  EXPECT_TRUE(read->signedOut);
  EXPECT_EQ(read->since, at("2024-05-01T10:00:00Z"));
  // The request text keeps its outer spaces, unlike the answerer's name, where " Ada " becomes
  // "Ada".
  EXPECT_EQ(read->request, (ThreadWorking::Request{"  Fix it ", true, "Ana", "Scout",
                                                   at("2024-05-01T09:59:00Z")}));
  EXPECT_TRUE(read->stoppable);
  EXPECT_EQ(read->alsoWaiting, 12);
  EXPECT_EQ(read->answerer(), "Ada");
  EXPECT_EQ(read->agentWait, (ThreadWorking::AgentWait{"approval", "Approve the mail",
                                                       "HTTPS://a.example/ok"}));
  // The text "yes" for takesAssistant must have no effect, so the expected device sets only the
  // four members below and leaves the rest at their defaults.
  ThreadWorking::ObservedDevice device;
  device.label = "Mac mini";
  device.platform = "macos";
  device.accountProven = false;
  device.checkedInAt = at("2024-05-01T09:00:00Z");
  ThreadWorking::ObservedDevice voucher;
  voucher.label = "Laptop";
  EXPECT_EQ(read->chosenDevice, (ThreadWorking::ChosenDevice{device, voucher, true}));
  EXPECT_EQ(read->choice,
            (ThreadWorking::Choice{"task", "Which task?",
                                   {{kUUID, "Ana", "Plan"}}, at("2024-05-01T11:00:00Z")}));
  EXPECT_TRUE(read->choice->mine());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ThreadWorking, NeedsAPhase) {
  // Without a usable phase the whole state is refused, even when other members are good. A phase
  // of white space counts as missing, and so does a JSON value that is not an object.
  EXPECT_EQ(working(R"("stoppable":true,"messageId":"m1")"), std::nullopt);
  EXPECT_EQ(working(R"("phase":"   ")"), std::nullopt);
  EXPECT_EQ(ThreadWorking::read(JSONValue::parse(R"("queued")")), std::nullopt);
  EXPECT_EQ(ThreadWorking::read(std::nullopt), std::nullopt);
  // A number is accepted as a phase and turned into its text, so 7 reads as "7".
  const auto numbered = working(R"("phase":7)");
  ASSERT_TRUE(numbered);
  EXPECT_EQ(numbered->phase, "7");
  // With no answer name in the JSON, answerer() falls back to this fixed text.
  EXPECT_EQ(numbered->answerer(), "Your Velto");
  EXPECT_FALSE(numbered->waiting());
  // waiting() compares the phase exactly: "queued" counts and "Queued" does not, although both are
  // accepted as phases.
  EXPECT_TRUE(working(R"("phase":"queued")")->waiting());
  EXPECT_TRUE(working(R"("phase":"waiting_for_device")")->waiting());
  EXPECT_FALSE(working(R"("phase":"Queued")")->waiting());
}

TEST(ThreadWorking, MembersByTheirOwnRules) {
  struct Case {
    const char* name;
    std::string members;
    std::int64_t alsoWaiting;
    bool signedOut;
    std::optional<std::string> deviceLabel;
    std::optional<std::string> answerAs;
  };
  const std::string name321(321, 'n');
  // Counts are bounded, not refused: -3 gives 0 and 5000 gives 1000, while the fraction 2.5 gives
  // 0 instead of being rounded. Signing out needs a real boolean false, so a missing accountProven
  // or the text "false" leaves signedOut false. A name of 321 characters is dropped whole, not
  // shortened.
  const Case cases[] = {
      {"negative count", R"("alsoWaiting":-3)", 0, false, std::nullopt, std::nullopt},
      {"count as text", R"("alsoWaiting":"12")", 12, false, std::nullopt, std::nullopt},
      {"count above the bound", R"("alsoWaiting":5000)", 1000, false, std::nullopt, std::nullopt},
      {"fraction count", R"("alsoWaiting":2.5)", 0, false, std::nullopt, std::nullopt},
      {"account proven missing", R"("chosenDevice":{"label":"Mini"})", 0, false, "Mini",
       std::nullopt},
      {"account proven as text", R"("chosenDevice":{"accountProven":"false"})", 0, false,
       std::nullopt, std::nullopt},
      {"own label wins", R"("deviceLabel":"Own","chosenDevice":{"label":"Mini"})", 0, false,
       "Own", std::nullopt},
      {"answer name of 321 characters", R"("answerAs":{"name":")" + name321 + R"("})", 0, false,
       std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The phase is added here because the state would not be read without one, and the case would
    // then say nothing about its own member.
    const auto read = working(R"("phase":"queued",)" + c.members);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->alsoWaiting, c.alsoWaiting);
    EXPECT_EQ(read->signedOut, c.signedOut);
    EXPECT_EQ(read->deviceLabel, c.deviceLabel);
    EXPECT_EQ(read->answerAs, c.answerAs);
  }
}

TEST(ThreadWorking, Choice) {
  // Builds twelve offers, t0 to t11, that share one message id. Eight of them are kept below, so
  // offers with equal ids are not merged.
  std::string twelve;
  for (int i = 0; i < 12; ++i) {
    twelve += std::string(i ? "," : "") + R"({"messageId":")" + kUUID + R"(","text":"t)" +
              std::to_string(i) + R"("})";
  }
  // The entry with the bad id stands first to show that it takes no place among the eight: if the
  // list were cut to eight before dropping it, only seven tasks would remain.
  const auto choosing = working(R"("phase":"choosing","choice":{"kind":"task","words":"Which?",)"
                                R"("tasks":[{"messageId":"m-not-uuid"},)" + twelve + "]}");
  ASSERT_TRUE(choosing && choosing->choice);
  ASSERT_EQ(choosing->choice->tasks.size(), 8u);
  EXPECT_EQ(choosing->choice->tasks.front().text, "t0");

  // A readable choice is still dropped here because the phase is "queued" and not "choosing".
  EXPECT_EQ(working(R"("phase":"queued","choice":{"kind":"author","words":"Who?"})")->choice,
            std::nullopt);
  // For the kind "author" the tasks and the deadline are left out of the result, even though both
  // are well formed in the JSON.
  const auto author =
      working(R"("phase":"choosing","choice":{"kind":"author","words":"Who?","tasks":[)" +
              twelve + R"(],"chooseBy":"2024-05-01T11:00:00Z"})");
  EXPECT_EQ(author->choice, (ThreadWorking::Choice{"author", "Who?", {}, std::nullopt}));

  // Calls the nested reader directly, so the phase plays no part in these length checks.
  const auto withWords = [](const std::string& words) {
    return ThreadWorking::Choice::read(
        JSONValue::parse(R"({"kind":"routing","words":")" + words + R"("})"));
  };
  // Words are trimmed before they are measured: 300 letters and two spaces make 302 characters and
  // still pass, while 301 letters are refused.
  EXPECT_TRUE(withWords(" " + std::string(300, 'w') + " "));
  EXPECT_FALSE(withWords(std::string(301, 'w')));
  EXPECT_FALSE(ThreadWorking::Choice::read(JSONValue::parse(R"({"kind":"Task","words":"w"})")));

  // Two limits act differently in one offer: text of 150 characters is cut to 140, but an author
  // name of 321 is dropped and the offer stays.
  const auto offered = ThreadWorking::Choice::Offered::read(JSONValue::parse(
      std::string(R"({"message_id":")") + kUUID + R"(","text":")" + std::string(150, 'x') +
      R"(","author_name":")" + std::string(321, 'a') + R"("})"));
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->text, std::string(140, 'x'));
  EXPECT_EQ(offered->authorName, std::nullopt);
}

TEST(ThreadWorking, AgentWaitLinks) {
  struct Case {
    const char* name;
    std::string waiting;
    bool reads;
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {"capital scheme", R"({"reason":"approval","words":"w","approvalUrl":"HTTPS://a.b/x"})",
       true, "HTTPS://a.b/x"},
      {"plain http", R"({"reason":"approval","words":"w","approvalUrl":"http://a.b/x"})", true,
       std::nullopt},
      {"ftp", R"({"reason":"approval","words":"w","approvalUrl":"ftp://a.b/x"})", true,
       std::nullopt},
      {"no host", R"({"reason":"approval","words":"w","approvalUrl":"https:///x"})", true,
       std::nullopt},
      {"another reason", R"({"reason":"input","words":"w","approvalUrl":"https://a.b/x"})", true,
       std::nullopt},
      {"no words", R"({"reason":"approval","approvalUrl":"https://a.b/x"})", false,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto wait = ThreadWorking::AgentWait::read(JSONValue::parse(c.waiting));
    ASSERT_EQ(wait.has_value(), c.reads);
    if (wait) {
      EXPECT_EQ(wait->approvalURL, c.link);
    }
  }
  // A reason of 41 characters becomes empty instead of refusing the wait, so code using the reason
  // must expect an empty string.
  const auto longReason = ThreadWorking::AgentWait::read(
      JSONValue::parse(R"({"reason":")" + std::string(41, 'r') + R"(","words":"w"})"));
  ASSERT_TRUE(longReason);
  EXPECT_EQ(longReason->reason, "");
}

TEST(ThreadWorking, Request) {
  // A request needs both an author name and text that is not blank. A number is refused as text,
  // unlike the phase, which accepts one.
  EXPECT_EQ(ThreadWorking::Request::read(JSONValue::parse(R"({"text":"   ","authorName":"A"})")),
            std::nullopt);
  EXPECT_EQ(ThreadWorking::Request::read(JSONValue::parse(R"({"text":"hi"})")), std::nullopt);
  EXPECT_EQ(ThreadWorking::Request::read(JSONValue::parse(R"({"text":5,"authorName":"A"})")),
            std::nullopt);
  // Text of 2001 characters refuses the request instead of being cut to fit.
  EXPECT_FALSE(ThreadWorking::Request::read(JSONValue::parse(
      R"({"text":")" + std::string(2001, 't') + R"(","authorName":"A"})")));
  // The text "yes" is not a boolean, so truncated stays false while the request is kept.
  const auto kept = ThreadWorking::Request::read(
      JSONValue::parse(R"({"text":"  hi","authorName":"A","truncated":"yes"})"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text, "  hi");
  EXPECT_FALSE(kept->truncated);
}

TEST(ThreadWorking, Elapsed) {
  const Date now = at("2024-05-01T10:01:30Z");
  const auto sent = working(R"("phase":"queued","request":{"text":"hi","authorName":"A",)"
                            R"("sentAt":"2024-05-01T10:00:00Z"})");
  EXPECT_EQ(sent->elapsed(now), 90.0);
  // A clock earlier than the start gives zero, never a negative time.
  EXPECT_EQ(sent->elapsed(at("2024-05-01T09:00:00Z")), 0.0);
  EXPECT_EQ(sent->elapsed(std::nullopt), std::nullopt);
  // "since" goes before the request's sentAt: counting from 10:01:00 to 10:01:30 gives 30, where
  // sentAt would give 90.
  const auto since = working(R"("phase":"queued","since":"2024-05-01T10:01:00Z",)"
                             R"("request":{"text":"hi","authorName":"A",)"
                             R"("sentAt":"2024-05-01T10:00:00Z"})");
  EXPECT_EQ(since->elapsed(now), 30.0);
  EXPECT_EQ(working(R"("phase":"queued")")->elapsed(now), std::nullopt);
  // The progress record goes before "since": its requestedAt of 10:00:00 gives 90 at 10:01:30, not
  // 30. Without a current time its observedAt ends the span, so 10:00:00 to 10:00:10 gives 10,
  // whereas a state with only a request gives nothing.
  const auto progressed = working(
      R"("phase":"queued","since":"2024-05-01T10:01:00Z",)"
      R"("progress":{"schema":"velto-work-progress/v1",)"
      R"("requestId":"r","sequence":1,"state":"running","requestedAt":"2024-05-01T10:00:00Z",)"
      R"("observedAt":"2024-05-01T10:00:10Z","terminal":false})");
  EXPECT_EQ(progressed->elapsed(now), 90.0);
  EXPECT_EQ(progressed->elapsed(std::nullopt), 10.0);
}

}  // namespace
}  // namespace velto
