/*
 * Checks the line of words that a routing's label gives for its state, and what changes it:
 * reason, recipients, task, progress, delivery and answered questions. Most tests set the fields
 * directly and call label with a flag and an optional asker name. The page fixture takes the
 * longer way, from a server answer through ChatAPI to the messages of a page, so the reader's
 * rules apply before label runs. The last test shows the difference: words put straight into a
 * routing skip those rules.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/thread_velto_routing.h"
#include "client/core/core_client.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/stop_mode.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using Routing = ThreadVeltoRouting;

// Serves as the user id, the task and the delivered question alike, since the lines below come out
// the same without it.
constexpr const char* kOwner = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// Sets the state and nothing else, so label falls back to the base words of that state.
Routing inState(std::string state) {
  Routing routing;
  routing.state = std::move(state);
  return routing;
}

// Both flags are optional because an unset one is a case of its own: the table below tells nullopt
// from false and true.
WorkDelivery delivery(std::string state, std::optional<bool> terminal,
                      std::optional<bool> taskComplete) {
  WorkDelivery d;
  d.state = std::move(state);
  d.terminal = terminal;
  d.taskComplete = taskComplete;
  return d;
}

// Covers sixteen states. Two of them, no_velto and replied, have no words and give an empty line.
TEST(ThreadVeltoRoutingLabel, BaseWordsOfEachState) {
  const struct {
    const char* state;
    const char* words;
  } cases[] = {
      {"routing", "Finding the right Velto…"},
      {"needs_recipient", "Velto could not determine the recipient"},
      {"needs_task", "Which task is this about?"},
      {"handed_over", "Input retained for the existing task"},
      {"queued", "Waiting to start"},
      {"no_velto", ""},
      {"not_considered", "Not considered by Velto"},
      {"blocked", "Velto request blocked · choose Velto"},
      {"waiting", "Waiting for pickup"},
      {"started", "Velto started"},
      {"finished", "Finished · no reply recorded"},
      {"replied", ""},
      {"unknown", "Recovering automatically"},
      {"failed", "Work failed"},
      {"interrupted", "Work interrupted"},
      {"stood_down", "Stood down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(inState(c.state).label(false, std::nullopt), c.words);
  }
}

TEST(ThreadVeltoRoutingLabel, WordsThatDependOnTheRouting) {
  // Has both a delay reason and a task state, so the cases using it show which wins. For queued
  // the earlier request comes first; for started it is passed over and the task state speaks.
  WorkProgress earlier;
  earlier.delayReason = "earlier_request";
  earlier.taskState = "waiting_for_input";
  WorkProgress waitingOnYou;
  waitingOnYou.taskState = "waiting_for_input";
  // Takes the routing by value and returns the changed copy, so no case can alter another. The
  // changes that capture by reference read the two progress values above, which outlive the table.
  const auto with = [](Routing routing, auto change) {
    change(routing);
    return routing;
  };
  const struct {
    const char* name;
    Routing routing;
    std::string line;
  } cases[] = {
      {"routing with a reason", with(inState("routing"), [](Routing& r) { r.reason = "task_unclear"; }),
       "Still finding the right Velto…"},
      {"recipient unclear",
       with(inState("needs_recipient"), [](Routing& r) { r.reason = "recipient_unclear"; }),
       "Waiting for the sender to choose a Velto"},
      {"waiting words win whatever the reason", with(inState("needs_task"), [](Routing& r) {
         // Waiting words stand in for the whole state line, so this reason has no effect on it.
         r.reason = "other";
         r.waitingWords = "Pick the launch task";
       }),
       "Pick the launch task"},
      {"a task reason other than unclear",
       with(inState("needs_task"), [](Routing& r) { r.reason = "context_missing"; }),
       "Context unavailable · choose the task"},
      {"handed over to a recipient with a task", with(inState("handed_over"), [](Routing& r) {
         // The recipient gives the first part, shortened to the first name, and the task gives the
         // second. Together they replace the base words of handed_over.
         r.task = kOwner;
         r.recipients = {Routing::Choice{kOwner, "Ana Lee", std::nullopt}};
       }),
       "To Ana's Velto · joins the request above"},
      {"two recipients, one with an agent name", with(inState("queued"), [](Routing& r) {
         // An agent name is shown instead of its owner's, so the second entry is "Scout" and not
         // "Bo's Velto". Names are joined by a comma, and the state words follow after the
         // separator.
         r.recipients = {Routing::Choice{kOwner, "Ana Lee", std::nullopt},
                         Routing::Choice{kOwner, "Bo", "Scout"}};
       }),
       "To Ana's Velto, Scout · Waiting to start"},
      {"queued after an earlier request", with(inState("queued"), [&](Routing& r) { r.progress = earlier; }),
       "next, after the request above"},
      {"started is not held by an earlier request",
       with(inState("started"), [&](Routing& r) { r.progress = earlier; }), "Waiting on you"},
      {"replied never takes task words",
       with(inState("replied"), [&](Routing& r) { r.progress = waitingOnYou; }), ""},
      {"replied and delivered for good", with(inState("replied"), [](Routing& r) {
         // Even a finished delivery adds nothing to a replied routing, while an exhausted one
         // further down does give it words.
         r.delivery = delivery("delivered", true, true);
       }),
       ""},
      {"finished, result pending",
       with(inState("finished"), [](Routing& r) { r.delivery = delivery("pending", true, true); }),
       "Finished; sharing the result"},
      {"finished, result of an unknown state",
       with(inState("finished"), [](Routing& r) { r.delivery = delivery("lost", true, true); }),
       "Finished · no reply recorded"},
      {"finished, a reply shared while the task is open", with(inState("finished"), [](Routing& r) {
         // The task flag is false here, not unset, and that gives "task open". The next case has
         // it unset with terminal true and gets the words for an update instead.
         r.delivery = delivery("delivered", std::nullopt, false);
       }),
       "Reply shared · task open"},
      {"finished, an update shared",
       with(inState("finished"), [](Routing& r) { r.delivery = delivery("delivered", true, std::nullopt); }),
       "Selected update shared"},
      {"replied, an update exhausted",
       with(inState("replied"), [](Routing& r) { r.delivery = delivery("exhausted", false, true); }),
       "Update sharing needs attention"},
      {"waiting with a question delivered",
       with(inState("waiting"), [](Routing& r) { r.deliveredQuestions = std::vector<std::string>{kOwner}; }),
       "Reply received"},
      {"routing keeps its words with questions delivered",
       with(inState("routing"), [](Routing& r) { r.deliveredQuestions = std::vector<std::string>{kOwner}; }),
       "Finding the right Velto…"},
      {"another agent and no words", with(inState("no_velto"), [](Routing& r) { r.otherAgent = true; }),
       "To the existing agent"},
  };
  // Made after the table, so it watches the label calls and not the building of the cases.
  ScopedContractRecorder contracts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is true throughout, and that is what makes the task lines say "you" although no
    // asker is named.
    EXPECT_EQ(c.routing.label(true, std::nullopt), c.line);
  }
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(ThreadVeltoRoutingLabel, TaskWordsUseTheAsker) {
  WorkProgress waiting;
  waiting.taskState = "waiting_for_input";
  // A task that waits for input replaces the "Waiting to start" of the queued state.
  Routing routing = inState("queued");
  routing.progress = waiting;
  // The flag goes before the name: with true the asker is not mentioned.
  EXPECT_EQ(routing.label(true, "Ann Lee"), "Waiting on you");
  // With false the asker's first word is used, so "Ann Lee" becomes "Ann".
  EXPECT_EQ(routing.label(false, "Ann Lee"), "Waiting on Ann");
}

// A thread page over the loopback server whose routings carry words with a dangling separator.
class ThreadVeltoRoutingLabelPageTest : public testing::ToolClientTest {
 protected:
  // Sends a new request on each call, always with the same three arguments, which the body check
  // in the test relies on.
  [[nodiscard]] ThreadPage page() const { return api.thread({.conversationID = "c1", .before = "b0",
                                                             .limit = 20}); }

  // Must stay above api, which is built from it: members are constructed in the order they are
  // declared.
  CoreClient coreClient{VeltoServer::fromOrigin(core.origin()), tokens, http};
  ChatAPI api{tools, coreClient, std::nullopt};
};

TEST_F(ThreadVeltoRoutingLabelPageTest, WaitingWordsWithADanglingSeparatorAreLeftOut) {
  // Ends right after the waiting_words key. Each message below adds its own text and the closing
  // brace, so the three differ in their waiting words alone.
  const std::string routing =
      R"({"schema":"velto-contextual-routing/v1","revision":1,"state":"needs_task",)"
      R"("recipients":[],"can_correct":false,"waiting_words":)";
  // Has to be set before the first page call. The separator stands at the start in m1, at the end
  // in m2 and inside the words in m3.
  answer("velto_conversation_show",
         R"({"shared":true,"messages":[{"id":"m1","role":"user","text":"a","velto_routing":)" + routing +
             R"(" · Pick the task"}},{"id":"m2","role":"user","text":"b","velto_routing":)" +
             routing + R"("Pick the task · "}},{"id":"m3","role":"user","text":"c",)" +
             R"("velto_routing":)" + routing + R"("Pick · the task"}}]})");
  // Runs the whole way, from fetching the page to making the labels, since a stop could come from
  // the reader as well as from label.
  testing::expectNoStop([&] {
    for (const ThreadMessage& message : page().messages) {
      if (message.veltoRouting) (void)message.veltoRouting->label(false, std::nullopt);
    }
  });
  // A second fetch of the same answer, kept this time so that the lines can be compared.
  const ThreadPage read = page();
  EXPECT_EQ(JSONValue::parse(lastBody("velto_conversation_show")),
            JSONValue::parse(R"({"conversationId":"c1","before":"b0","limit":20})"));
  ASSERT_EQ(read.messages.size(), 3U);
  std::vector<std::string> lines;
  for (const ThreadMessage& message : read.messages) {
    // A dangling separator costs a message its waiting words, not its routing, so all three must
    // still have one.
    ASSERT_TRUE(message.veltoRouting.has_value()) << message.id;
    lines.push_back(message.veltoRouting->label(false, std::nullopt));
  }
  // The first two lost their words and fall back to the base line of needs_task. The third keeps
  // its separator because there are words on both sides.
  EXPECT_THAT(lines, ::testing::ElementsAre("Which task is this about?",
                                            "Which task is this about?", "Pick · the task"));
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(ThreadVeltoRoutingLabel, AStoredDanglingSeparatorIsReportedNotChecked) {
  // A stored routing applies none of the reader's rules, so its words may still dangle.
  Routing routing = inState("needs_task");
  // Set on the field directly, so nothing has filtered the words before label sees them.
  routing.waitingWords = " · Pick the task";
  ScopedContractRecorder contracts;
  // Label hands the words on unchanged: dropping a dangling separator is the reader's work, not
  // its own.
  EXPECT_EQ(routing.label(false, std::nullopt), " · Pick the task");
  EXPECT_TRUE(contracts.violations().empty());
  // Repeats the call under the stop check, as the recorder above watches for reports and not for a
  // stop.
  testing::expectNoStop([&] { (void)routing.label(false, std::nullopt); });
}

}  // namespace
}  // namespace velto
