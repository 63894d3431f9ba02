/*
 * Checks how feedback answers decode from JSON and how feedback writes are built, encoded and
 * refused. The decoding tests pass raw text through StoredForm::decodeJSON and look at the values
 * or at the DecodingError. The write tests build values with make, which reports a broken rule to
 * the contract recorder in scope and still returns a value; passesSendRule is then what refuses
 * it. A ScopedContractRecorder therefore has to exist before the make call whose reports it
 * collects.
 */
#include "client/agents/agent_feedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Operation = AgentFeedbackWrite::Operation;

// Handed to IsViolation as the source file a report is expected to come from.
constexpr const char* kFile = "VeltoClient/agent_feedback.cpp";
// The id rule accepts upper case, and the revise and withdraw cases expect this spelling in the
// JSON unchanged.
constexpr const char* kID = "6F1C2B7E-8D4A-4C3B-9E2F-1A2B3C4D5E6F";
// Goes in as the second argument of AgentFeedbackAbout::make and is expected back under itemId.
constexpr const char* kRun = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// Reduces the history to its revision numbers in stored order, so that one matcher can check the
// sort, repeats included.
std::vector<std::int64_t> numbers(const AgentFeedback& feedback) {
  std::vector<std::int64_t> out;
  for (const auto& revision : feedback.revisions) out.push_back(revision.revision);
  return out;
}

// The history is sent as 3, 1, 2, 2 and has to come out as 1, 2, 2, 3. The current revision 4 is
// not in the sent list and is not added to it.
TEST(AgentFeedback, DecodesTheCurrentRevisionAndSortsTheOthers) {
  const auto feedback = StoredForm::decodeJSON<AgentFeedback>(
      R"({"id":"f1","revision":4,"state":"active","body":"Good","updatedAt":"2026-03-01T10:15:30.5Z",
          "response":{"interpretation":"Keep it short","lessonMemory":{"state":"withdrawn"}},
          "briefInclusions":[{"cycleId":"c1","cycleSeq":2}],
          "revisions":[{"id":"f1","revision":3,"state":"a","body":"x"},{"id":"f1","revision":1,"state":"b","body":"y"},
                       {"id":"f1","revision":2,"state":"first","body":"z"},{"id":"f1","revision":2,"state":"second","body":"z"}]})");
  EXPECT_EQ(feedback.id(), "f1");
  EXPECT_EQ(feedback.current.revision, 4);
  EXPECT_TRUE(feedback.current.isActive());
  EXPECT_TRUE(feedback.current.updated().has_value());
  EXPECT_TRUE(feedback.current.response->lessonMemory->withdrawn());
  EXPECT_THAT(numbers(feedback), ElementsAre(1, 2, 2, 3));
  // Two entries share revision 2, so the sort must be stable: the one sent first stays ahead, at
  // index 1.
  EXPECT_EQ(feedback.revisions[1].state, "first");
  // With revisions absent, empty or null, the history falls back to the current revision alone.
  // The same inputs show that isActive minds case, since "Active" does not count, and that an
  // unreadable or absent updatedAt gives no time instead of failing the decode.
  for (const char* json : {R"({"id":"f","revision":1,"state":"Active","body":"b","updatedAt":"no time"})",
                           R"({"id":"f","revision":1,"state":"Active","body":"b","revisions":[]})",
                           R"({"id":"f","revision":1,"state":"Active","body":"b","revisions":null})"}) {
    SCOPED_TRACE(json);
    const auto alone = StoredForm::decodeJSON<AgentFeedback>(json);
    EXPECT_FALSE(alone.current.isActive());
    EXPECT_EQ(alone.current.updated(), std::nullopt);
    EXPECT_THAT(alone.revisions, ElementsAre(alone.current));
  }
  // A missing id, a revision sent as text, a response holding just a lesson, and a history entry
  // with nothing but an id all fail the whole decode. A nested fault is not dropped on its own.
  for (const char* json : {R"({"revision":1,"state":"s","body":"b"})", R"({"id":"f","revision":"1","state":"s","body":"b"})",
                           R"({"id":"f","revision":1,"state":"s","body":"b","response":{"lesson":"l"}})",
                           R"({"id":"f","revision":1,"state":"s","body":"b","revisions":[{"id":"f"}]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AgentFeedback>(json), DecodingError);
  }
}

// An absent hasMore stays absent instead of becoming false, so a caller can tell "not said" from
// "no more".
TEST(AgentFeedbackPage, KeepsHasMoreAbsentAndOnlyACursorTheNextCallTakes) {
  const auto page = StoredForm::decodeJSON<AgentFeedbackPage>(R"({"feedback":[],"nextCursor":"n1"})");
  EXPECT_EQ(page.hasMore, std::nullopt);
  EXPECT_EQ(page.nextCursor, "n1");
  // An empty cursor and one of 2001 characters both become nullopt, while the rest of the page
  // still decodes.
  for (const std::string& cursor : {std::string(), std::string(2001, 'c')}) {
    const auto cut = StoredForm::decodeJSON<AgentFeedbackPage>(R"({"feedback":[],"hasMore":true,"nextCursor":")" + cursor + R"("})");
    EXPECT_EQ(cut.nextCursor, std::nullopt);
  }
  // The feedback list is required: an empty one decodes, a missing one throws.
  EXPECT_THROW((void)StoredForm::decodeJSON<AgentFeedbackPage>(R"({"hasMore":true})"), DecodingError);
}

// The operation decides which arguments survive. make is given more than the operation takes, and
// the surplus is left out of the JSON without a contract report.
TEST(AgentFeedbackWrite, KeepsOnlyWhatItsOperationTakes) {
  // Declared ahead of the cases because their make calls run while the array is initialised; the
  // closing IsEmpty check covers those calls.
  ScopedContractRecorder contracts;
  const auto about = AgentFeedbackAbout::make(std::nullopt, kRun);
  // Giving drops the revision 5, revising drops what the feedback is about, and withdrawing also
  // drops the body and the example. An empty AgentFeedbackAbout is left out altogether, not
  // written as an empty object. The comparison is on exact text, so the members must stand in
  // alphabetical order.
  const struct {
    const char* name;
    AgentFeedbackWrite write;
    std::string json;
  } cases[] = {
      {"give", AgentFeedbackWrite::make("a1", Operation::give, std::nullopt, "Nice", "Ex", about, 5, "key-0001"),
       R"({"about":{"itemId":")" + std::string(kRun) + R"("},"agent":"a1","body":"Nice","correctedExample":"Ex","idempotencyKey":"key-0001","operation":"give"})"},
      {"give about nothing",
       AgentFeedbackWrite::make("a1", Operation::give, std::nullopt, "Nice", std::nullopt, AgentFeedbackAbout{}, std::nullopt, "key-0001"),
       R"({"agent":"a1","body":"Nice","idempotencyKey":"key-0001","operation":"give"})"},
      {"revise", AgentFeedbackWrite::make("a1", Operation::revise, kID, "Better", std::nullopt, about, 2, "key-0001"),
       R"({"agent":"a1","body":"Better","expectedRevision":2,"feedbackId":")" + std::string(kID) + R"(","idempotencyKey":"key-0001","operation":"revise"})"},
      {"withdraw", AgentFeedbackWrite::make("a1", Operation::withdraw, kID, "Words", "Ex", about, 3, "key-0001"),
       R"({"agent":"a1","expectedRevision":3,"feedbackId":")" + std::string(kID) + R"(","idempotencyKey":"key-0001","operation":"withdraw"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.write.encoded().encoded(), c.json);
    EXPECT_TRUE(c.write.passesSendRule());
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Breaks one rule per case and expects two effects: a single precondition report with the given
// phrase, and a false passesSendRule.
TEST(AgentFeedbackWrite, ReportsBrokenRulesAndTheSendRuleRefusesThem) {
  // One character over the longest body allowed; 20000 is accepted further down.
  const std::string words20001(20001, 'w');
  // The cases hold functions, not finished writes, so that make runs inside the loop under that
  // case's own recorder. A write built here would report before the recorder existed.
  const struct {
    const char* name;
    std::function<AgentFeedbackWrite()> make;
    const char* phrase;
  } cases[] = {
      {"give with an id", [] { return AgentFeedbackWrite::make("a", Operation::give, kID, "b", std::nullopt, std::nullopt, std::nullopt, "key-0001"); },
       "only new feedback names none"},
      {"revise without one", [] { return AgentFeedbackWrite::make("a", Operation::revise, std::nullopt, "b", std::nullopt, std::nullopt, 1, "key-0001"); },
       "only new feedback names none"},
      {"an id that is no UUID", [] { return AgentFeedbackWrite::make("a", Operation::withdraw, "f1", std::nullopt, std::nullopt, std::nullopt, 1, "key-0001"); },
       "feedback is named by its id"},
      {"revision 0", [] { return AgentFeedbackWrite::make("a", Operation::revise, kID, "b", std::nullopt, std::nullopt, 0, "key-0001"); },
       "a change names the revision it was made from"},
      {"a withdraw without a revision", [] { return AgentFeedbackWrite::make("a", Operation::withdraw, kID, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "key-0001"); },
       "a change names the revision it was made from"},
      {"a blank body", [] { return AgentFeedbackWrite::make("a", Operation::give, std::nullopt, " \n", std::nullopt, std::nullopt, std::nullopt, "key-0001"); },
       "feedback holds the person's words"},
      {"a body of 20001", [&] { return AgentFeedbackWrite::make("a", Operation::give, std::nullopt, words20001, std::nullopt, std::nullopt, std::nullopt, "key-0001"); },
       "feedback holds the person's words"},
      {"an empty example", [] { return AgentFeedbackWrite::make("a", Operation::give, std::nullopt, "b", "", std::nullopt, std::nullopt, "key-0001"); },
       "an example of at most 20000 characters"},
      {"a key of 7", [] { return AgentFeedbackWrite::make("a", Operation::give, std::nullopt, "b", std::nullopt, std::nullopt, std::nullopt, "key-001"); },
       "a write's key"},
      {"a key of 201", [] { return AgentFeedbackWrite::make("a", Operation::give, std::nullopt, "b", std::nullopt, std::nullopt, std::nullopt, std::string(201, 'k')); },
       "a write's key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case keeps one case's report out of the next one's list.
    ScopedContractRecorder contracts;
    EXPECT_FALSE(c.make().passesSendRule());
    // ElementsAre asks for exactly one report, so a new case must break a single rule and be valid
    // otherwise.
    EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
  }
  ScopedContractRecorder contracts;
  // Both upper limits are inclusive: a body of 20000 and a key of 200 characters pass.
  EXPECT_TRUE(AgentFeedbackWrite::make("a", Operation::give, std::nullopt, std::string(20000, 'w'), std::nullopt,
                                       std::nullopt, std::nullopt, std::string(200, 'k')).passesSendRule());
  (void)AgentFeedbackAbout::make("r1", std::nullopt);
  // The only report comes from the run named "r1", which also proves that the write at the limits
  // above added none.
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition, "a run named by Core's id", kFile)));
}

}  // namespace
}  // namespace velto
