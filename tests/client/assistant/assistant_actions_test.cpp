/*
 * Checks the parts of the voice assistant that turn given values into text or an answer, with no
 * server and no HTTP client. Each test walks a table of inputs and expected results, and
 * SCOPED_TRACE names the failing row. Four of the tests also hold a ScopedContractRecorder, which
 * collects broken preconditions instead of letting them end the run. Its list has to be empty
 * after the good input and has to name the exact conditions after the bad input, so the recorder
 * must exist before the first call under test.
 */
#include "client/assistant/assistant_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/assistant/assistant_waiting.h"
#include "client/conversations/thread_message.h"
#include "client/conversations/thread_turn.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Code = VeltoError::Code;

// The same two counts give two texts: line() joins them with a middle dot and words() makes a full
// sentence. Titles appear in words() alone, in curly quotes after the sentence.
TEST(AssistantWaiting, LinesAndWordsByteForByte) {
  ScopedContractRecorder contracts;
  struct Case {
    std::int64_t cards, questions;
    std::vector<std::string> titles;
    const char* line;
    const char* words;
  };
  // The verb follows the sum of both counts: {1, 0} gives "is", while {2, 1} sums to 3 and gives
  // "are", although its second noun stays singular. With a sum of 0 the title "Budget" is dropped,
  // so no title is read out when nothing waits.
  const Case cases[] = {
      {0, 0, {}, "Nothing waits on you.", "Nothing waits on you."},
      {0, 0, {"Budget"}, "Nothing waits on you.", "Nothing waits on you."},
      {1, 0, {}, "1 card", "1 card is waiting for you."},
      {0, 1, {}, "1 question", "1 question is waiting for you."},
      {2, 3, {}, "2 cards \u00B7 3 questions", "2 cards and 3 questions are waiting for you."},
      {2, 1, {"Budget", "Trip"}, "2 cards \u00B7 1 question",
       "2 cards and 1 question are waiting for you. \u201CBudget\u201D, \u201CTrip\u201D."},
      {1, 0, {"Budget"}, "1 card", "1 card is waiting for you. \u201CBudget\u201D."},
      {12, 0, {}, "12 cards", "12 cards are waiting for you."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const AssistantWaiting waiting = AssistantWaiting::make(c.cards, c.questions, c.titles);
    EXPECT_EQ(waiting.line(), c.line);
    EXPECT_EQ(waiting.words(), c.words);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AssistantWaiting, BrokenCountsAreReportedAndKept) {
  ScopedContractRecorder contracts;
  // This one call breaks two rules, a negative count and a fourth title. make() reports both, in
  // that order, and still returns the values unchanged, so callers get no clamped counts and no
  // shortened list.
  const AssistantWaiting waiting = AssistantWaiting::make(-1, 2, {"a", "b", "c", "d"});
  EXPECT_EQ(waiting, (AssistantWaiting{-1, 2, {"a", "b", "c", "d"}}));
  EXPECT_EQ(waiting.line(), "2 questions");
  // A count below 1 is not said and counts as 0 for the verb.
  const struct {
    // The row {-1, 2} tells the two ways of counting apart: a raw sum of 1 would choose "is", but
    // with -1 taken as 0 the sum is 2 and the verb is "are".
    std::int64_t cards, questions;
    const char* words;
  } counts[] = {
      {-2, 1, "1 question is waiting for you."},
      {1, -5, "1 card is waiting for you."},
      {-1, 2, "2 questions are waiting for you."},
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(c.words);
    // Built as a plain aggregate and not through make(), so these broken counts add no violations.
    // The list checked below holds just the two from the make() call above.
    EXPECT_EQ((AssistantWaiting{c.cards, c.questions, {}}.words()), c.words);
  }
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "counts are not negative",
                                      "assistant_waiting.cpp"),
                          IsViolation(ContractKind::precondition, "at most three titles",
                                      "assistant_waiting.cpp")));
}

// The text is trimmed first and returned whole if it fits the limit. Otherwise the first limit - 1
// characters are kept, cut back to their last white space if that lies past the middle of the
// limit, and an ellipsis takes the last place.
TEST(AssistantActions, ShortensAtTheLastSpaceOnlyPastTheMiddle) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* text;
    std::int64_t limit;
    std::string shortened;
  };
  // "hello wonderful world" has 21 characters. At limit 20 the first 19 are "hello wonderful wor",
  // whose last space at index 15 is past 10, so the cut falls there. At limit 12 the first 11 are
  // "hello wonde", whose space at index 5 is not past 6, so the word is split. "exactly ten!" has
  // 12 characters once trimmed and fits its limit unchanged.
  const Case cases[] = {
      {"hello wonderful world", 20, "hello wonderful\u2026"},
      {"hello wonderful world", 12, "hello wonde\u2026"},
      {" \n\t\u00A0", 20, ""},
      {"  exactly ten!  ", 12, "exactly ten!"},
      {"abcdefghijk", 10, "abcdefghi\u2026"},
      // Characters as a person sees them: each "e\u0301" is one.
      {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", 10,
       "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301\u2026"},
      // Only the last white space counts, even when an earlier one stands past the middle.
      {"aaaaaaa bbbbbbbbbb cc", 20, "aaaaaaa bbbbbbbbbb\u2026"},
      {"aaaaaaaaaaaaaa b ccccc", 20, "aaaaaaaaaaaaaa b\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AssistantActions::shortened(c.text, c.limit), c.shortened);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Too little room is reported; shortening goes on by the same rule.
  EXPECT_EQ(AssistantActions::shortened("hello world", 5), "hell\u2026");
  // With no room at all the result is empty, without even the ellipsis. Both short limits record
  // the same violation, so it is listed twice, while the limit of 10 in the table is accepted
  // without a report.
  EXPECT_EQ(AssistantActions::shortened("hello world", 0), "");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "room to say something",
                                      "assistant_actions.cpp"),
                          IsViolation(ContractKind::precondition, "room to say something",
                                      "assistant_actions.cpp")));
  EXPECT_EQ(AssistantActions::atMost(300), "at most 300 characters");
}

// Some codes have fixed sentences, and for those the error's own message, here "m", is never
// spoken. Other codes fall back to that message, trimmed and shortened.
TEST(AssistantActions, SpokenWordsForEveryFailure) {
  ScopedContractRecorder contracts;
  // There is no space to cut at, so the 400 characters are split hard: 299 of them and the
  // ellipsis make 300.
  const std::string long400(400, 'x');
  struct Case {
    const char* name;
    VeltoError error;
    std::string words;
  };
  // An unauthorized error is split by its reason: "assistant_off" asks the person to turn the
  // feature on, while "expired" and a missing reason both say that the session ended.
  const Case cases[] = {
      {"needs person", VeltoError(Code::needsPerson, "m"),
       "That needs you. Open Velto to do it yourself."},
      {"not allowed", VeltoError(Code::notAllowed, "m"),
       "That needs you. Open Velto to do it yourself."},
      {"turned off", VeltoError(Code::unauthorized, "m", {.reason = "assistant_off"}),
       "Turn on Siri and Shortcuts in Velto's settings first."},
      {"session ended", VeltoError(Code::unauthorized, "m", {.reason = "expired"}),
       "Siri's session with Velto ended. Turn Siri and Shortcuts off and on again in Velto's "
       "settings."},
      {"session ended, no reason", VeltoError(Code::unauthorized, "m"),
       "Siri's session with Velto ended. Turn Siri and Shortcuts off and on again in Velto's "
       "settings."},
      {"offline", VeltoError(Code::offline, "m"),
       "Velto couldn't be reached. Try again in a moment."},
      {"other code, its message", VeltoError(Code::conflict, "  Someone changed it.\n"),
       "Someone changed it."},
      {"a long message", VeltoError(Code::invalidInput, long400),
       std::string(299, 'x') + "\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AssistantActions::words(c.error), c.words);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A plain ID has 1 to 200 characters and no white space, whether a blank, a line break or a
// no-break space. Letters outside ASCII are allowed.
TEST(AssistantActions, PlainIDs) {
  struct Case {
    std::string id;
    bool plain;
  };
  const Case cases[] = {
      {"conv-1", true},         {std::string(200, 'a'), true}, {std::string(201, 'a'), false},
      {"", false},              {"a b", false},                {"a\u00A0b", false},
      {"a\nb", false},          {"\u00E9t\u00E9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(AssistantActions::isPlainID(c.id), c.plain);
  }
}

// A page of `turns` and `messages` (id, role, text).
ThreadPage page(std::vector<ThreadTurn> turns,
                std::vector<std::tuple<std::string, ThreadMessage::Role, std::string>> messages) {
  ThreadPage page;
  page.conversationID = "conv-1";
  page.turns = std::move(turns);
  // Binds by reference to the by-value parameter, so the names refer to the tuples themselves. A
  // new Parts is made in each round because the previous one was moved from.
  for (auto& [id, role, text] : messages) {
    ThreadMessage::Parts parts;
    parts.id = id;
    parts.role = role;
    parts.text = text;
    page.messages.push_back(ThreadMessage::make(std::move(parts)));
  }
  return page;
}

// An empty optional leaves that link out of the turn. The default id suits rows that find the turn
// by its key; the row that looks it up by turn id passes "turn-9" instead.
ThreadTurn turn(std::string state, std::optional<std::string> key,
                std::optional<std::string> asked, std::optional<std::string> answer,
                std::string id = "turn-1") {
  ThreadTurn t;
  t.id = std::move(id);
  t.state = std::move(state);
  t.clientKey = std::move(key);
  t.userMessageID = std::move(asked);
  t.assistantMessageID = std::move(answer);
  return t;
}

// The turn is found by the send's key or by the turn id from the receipt, and a running turn gives
// no reply even if part of the text is there. If the turn's assistant message is on the page, its
// trimmed text decides. Otherwise the search takes the last assistant message with text after the
// person's message.
TEST(AssistantActions, FindsTheReplyOfTheSentMessage) {
  using Role = ThreadMessage::Role;
  ScopedContractRecorder contracts;
  const std::string key = "0d3f8a52-6c1e-4b7a-9e2d-5f4c3b2a1e0d";
  struct Case {
    const char* name;
    ThreadPage page;
    std::optional<std::string> turnID;
    std::optional<std::string> reply;
  };
  // In the row without an assistant message, "m0" is too early, the person's own messages are
  // passed over and "m6" is empty, so " Last. " from "m4" wins with its spaces kept. A named
  // assistant message that is blank gives no reply, and the later "m3" is not used in its place.
  const Case cases[] = {
      {"the assistant message, trimmed",
       page({turn("completed", key, "m1", "m2")},
            {{"m1", Role::person, "hi"}, {"m2", Role::assistant, "  Hello.\n"}}),
       std::nullopt, "Hello."},
      {"still running",
       page({turn("running", key, "m1", "m2")},
            {{"m1", Role::person, "hi"}, {"m2", Role::assistant, "Hel"}}),
       std::nullopt, std::nullopt},
      {"found by the receipt's turn id",
       page({turn("completed", std::nullopt, "m1", "m2", "turn-9")},
            {{"m1", Role::person, "hi"}, {"m2", Role::assistant, "Yes."}}),
       "turn-9", "Yes."},
      {"another key and no turn id",
       page({turn("completed", "other", "m1", "m2")},
            {{"m1", Role::person, "hi"}, {"m2", Role::assistant, "Yes."}}),
       std::nullopt, std::nullopt},
      {"a blank assistant message ends the search",
       page({turn("completed", key, "m1", "m2")},
            {{"m1", Role::person, "hi"}, {"m2", Role::assistant, " \n"},
             {"m3", Role::assistant, "Later."}}),
       std::nullopt, std::nullopt},
      {"no assistant message: the last assistant text after the person's, untrimmed",
       page({turn("completed", key, "m1", std::nullopt)},
            {{"m0", Role::assistant, "Before."}, {"m1", Role::person, "hi"},
             {"m2", Role::person, "and?"}, {"m3", Role::assistant, " First. "},
             {"m4", Role::assistant, " Last. "}, {"m5", Role::person, "ok"},
             {"m6", Role::assistant, ""}}),
       std::nullopt, " Last. "},
      {"the person's message is the last",
       page({turn("failed", key, "m1", std::nullopt)},
            {{"m0", Role::assistant, "Before."}, {"m1", Role::person, "hi"}}),
       std::nullopt, std::nullopt},
      {"the assistant message is not on the page: look after the person's",
       page({turn("completed", key, "m1", "gone")},
            {{"m1", Role::person, "hi"}, {"m2", Role::assistant, "Here."}}),
       std::nullopt, "Here."},
      {"neither message on the page",
       page({turn("completed", key, "gone", std::nullopt)}, {{"m2", Role::assistant, "Here."}}),
       std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AssistantActions::reply(c.page, key, c.turnID), c.reply);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // The first page does hold a reply, so the empty result comes from the empty key. It is reported
  // as a broken precondition, and the call still returns normally.
  EXPECT_EQ(AssistantActions::reply(cases[0].page, "", std::nullopt), std::nullopt);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "the send's key",
                                      "assistant_actions.cpp")));
}

}  // namespace
}  // namespace velto
