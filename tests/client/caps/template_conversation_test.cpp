// One answer of the template conversation read into TemplateConversation.
#include "client/caps/template_conversation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Conversation = TemplateConversation;
using Said = Conversation::Said;

// Expected in the one violation that reading an answer reports below.
constexpr const char* kFile = "VeltoClient/template_conversation.cpp";

// The answer `members` (the text of object members, comma first when not empty) adds to a
// template with an id and a title.
JSONValue answerWith(const std::string& members) {
  // The text is spliced in before the closing brace, which is why it has to bring its own leading
  // comma. Malformed members would spoil the whole object, not just one field.
  return JSONValue::parse(R"({"template":{"id":"tea","title":"Tea timer"})" + members + "}");
}

// An empty optional means that the answer as a whole was no conversation; a bad part inside it
// leaves just that part out.
std::optional<Conversation> readWith(const std::string& members) {
  return Conversation::read(answerWith(members));
}

class TemplateConversationTest : public ContractRecorderTest {};

// One large answer mixes good values with ones that need trimming, converting or dropping, so the
// expectations below show what happens to a bad element next to good ones.
TEST_F(TemplateConversationTest, ReadsAWholeAnswer) {
  const auto answer = JSONValue::parse(R"j({
      "conversationId":42,"intro":" Hi ","model":true,"problem":"  ","previewUrl":"https://v.app/p",
      "template":{"id":"tea","title":" Tea timer ","pitch":"Brews","category":"Home",
                  "questions":"3","previewUrl":"javascript:alert(1)"},
      "keys":[{"need":"mail","state":"ready","key":{"words":"Gmail"}},{"need":"x","state":"no"}],
      "answered":[{"question":"when","ask":"When?","words":""}],
      "current":{"id":"how","ask":"How long?","hint":"minutes","type":"choice","number":"2",
                 "of":3,"usually":"5","back":"when","placeholder":"Minutes",
                 "taps":[{"label":1,"value":"1"},{"label":"Five","value":5},
                         {"label":"None","value":""},{"value":"x"},"y"],
                 "daysHours":{"days":["mon"," tue ",3],"from":"08:00","chosen":true}},
      "heard":{"question":"when","words":"mornings"},
      "named":{"words":" Morning tea "},
      "summary":{"keys":[{"label":"Mail","words":"Gmail"},{"label":"x"}],
                 "answers":[{"question":"when","ask":"When?","words":"mornings"}],"left":-2},
      "done":{"versionId":"v1","title":"My tea","summary":"Brews tea","does":["a",2,2.5],
              "limits":["b"],"missing":"key","askBefore":"changes","problems":["p"],
              "adapted":true,"changes":"c","uses":"u",
              "allow":[{"service":"gmail","label":"Read mail","extras":["x",2,2.5]},
                       {"service":"drive"},"z"]},
      "handoff":{"words":"Over to you","said":" ok ","key":{"service":"gmail"}}})j");
  const auto c = Conversation::read(answer);
  ASSERT_TRUE(c);
  // A whole number is taken as an id and kept as text.
  EXPECT_EQ(c->id, "42");
  // The title is trimmed and the count "3" is read from text. The template's own preview link has
  // a javascript scheme and is dropped, while the https link beside it on the answer is kept.
  EXPECT_EQ(c->template_, (Conversation::Template{"tea", "Tea timer", "Brews", "Home", 3,
                                                  std::nullopt}));
  EXPECT_EQ(c->intro, "Hi");
  EXPECT_TRUE(c->model);
  // A text of spaces alone counts as no problem at all.
  EXPECT_EQ(c->problem, std::nullopt);
  EXPECT_EQ(c->previewURL, "https://v.app/p");
  // The need "x" has a state that isn't known and is left out, so it can't hold back keysReady()
  // either.
  ASSERT_EQ(c->needs.size(), 1u);
  EXPECT_EQ(c->needs[0].id, "mail");
  EXPECT_TRUE(c->keysReady());
  // Empty words are kept here: the question counts as answered even though nothing was said.
  EXPECT_THAT(c->answered, ElementsAre(Said{"when", "When?", ""}));

  ASSERT_TRUE(c->current);
  const Conversation::Question& q = *c->current;
  EXPECT_EQ(q.id, "how");
  EXPECT_EQ(q.ask, "How long?");
  EXPECT_EQ(q.hint, "minutes");
  EXPECT_EQ(q.type, "choice");
  EXPECT_EQ(q.number, 2);
  EXPECT_EQ(q.of, 3);
  EXPECT_EQ(q.usually, "5");
  EXPECT_EQ(q.back, "when");
  EXPECT_EQ(q.placeholder, "Minutes");
  // A tap needs a label and a text value. The label 1 becomes "1" and the empty value of "None" is
  // a valid choice, but the number 5 as a value, the missing label and the bare "y" are each
  // dropped.
  EXPECT_THAT(q.taps, ElementsAre(Conversation::Tap{"1", "1"}, Conversation::Tap{"None", ""}));
  // The days are trimmed and the number 3 becomes "3". Closing time and zone are missing in the
  // answer, so they take their defaults while the given "08:00" stays.
  EXPECT_EQ(q.daysHours, (Conversation::DaysHours{{"mon", "tue", "3"}, "08:00", "17:00", "UTC",
                                                  true}));

  EXPECT_EQ(c->heard, (Conversation::Heard{"when", "mornings"}));
  EXPECT_EQ(c->named, "Morning tea");
  // The entry "x" has no words and is left out.
  EXPECT_THAT(c->summaryKeys, ElementsAre(Conversation::SummaryKey{"Mail", "Gmail"}));
  EXPECT_THAT(c->summaryAnswers, ElementsAre(Said{"when", "When?", "mornings"}));
  // A count of what is left can't go below zero, so -2 is read as 0.
  EXPECT_EQ(c->left, 0);
  ASSERT_TRUE(c->done);
  // In the lists 2 becomes "2" while 2.5 is dropped, as it is no whole number. The permission for
  // "drive" has no label to show and goes, as does the bare "z".
  EXPECT_EQ(*c->done,
            Conversation::Done("v1", "My tea", "Brews tea", {"a", "2"}, {"b"}, "key",
                               {Conversation::Allow("gmail", {"x", "2"}, "Read mail")}, "changes",
                               {"p"}, true, "c", "u"));
  EXPECT_EQ(c->handoff, (Conversation::Handoff{"Over to you", "ok", "gmail"}));
  // The answer is also kept whole, as parsed, with the values that the fields above trimmed or
  // dropped.
  EXPECT_EQ(c->writerAnswer, answer);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The template is the one part that can't be missing: its id must be a text or whole number and
// its title must hold more than spaces. An array around a good answer isn't looked into.
TEST_F(TemplateConversationTest, IsNothingWithoutATemplateWithIdAndTitle) {
  for (const char* json :
       {R"({"conversationId":"c"})", R"({"template":{"id":"t"}})",
        R"({"template":{"id":"t","title":"   "}})", R"({"template":{"id":2.5,"title":"T"}})",
        R"({"template":"t"})", R"({})", R"([{"template":{"id":"t","title":"T"}}])", R"(null)"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(Conversation::read(JSONValue::parse(json)), std::nullopt);
  }
}

// Optional parts stay empty while plain fields get a usable value, so a screen can show the
// question without checking for each one.
TEST_F(TemplateConversationTest, FillsTheDefaultsOfAShortAnswer) {
  const auto c = readWith(R"(,"current":{"id":"q","ask":"Q?","daysHours":{}})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id, std::nullopt);
  EXPECT_EQ(c->intro, "");
  EXPECT_FALSE(c->model);
  // With no needs listed there is nothing to wait for, so the keys count as ready.
  EXPECT_TRUE(c->keysReady());
  EXPECT_EQ(c->done, std::nullopt);
  EXPECT_EQ(c->handoff, std::nullopt);
  EXPECT_EQ(c->template_.questions, 0);
  ASSERT_TRUE(c->current);
  EXPECT_EQ(c->current->type, "text");
  EXPECT_EQ(c->current->placeholder, "Or type your answer");
  EXPECT_EQ(c->current->number, 1);
  // An empty object still asks for days and hours, with all defaults. The text "mon" in the same
  // place, checked below, gives none.
  EXPECT_EQ(c->current->daysHours, Conversation::DaysHours());
  EXPECT_EQ(c->current->daysHours->from, "09:00");

  EXPECT_EQ(readWith(R"(,"current":{"id":"q","ask":"Q?","daysHours":"mon"})")->current->daysHours,
            std::nullopt);
  // A current question without its words is none; the rest is still read.
  const auto noAsk = readWith(R"(,"conversationId":"c","current":{"id":"q","ask":" "})");
  // The optional must hold a value before the lines below look into it.
  ASSERT_TRUE(noAsk);
  EXPECT_EQ(noAsk->current, std::nullopt);
  EXPECT_EQ(noAsk->id, "c");
}

// Question numbers start at 1, so zero, negative, fractional and wordy values all become 1. The
// text "3" is still read as 3.
TEST_F(TemplateConversationTest, ReadsAQuestionsPlaceAsOneOrMore) {
  const struct {
    const char* value;
    std::int64_t read;
  } cases[] = {{"0", 1}, {"-1", 1}, {R"("abc")", 1}, {"1", 1}, {R"("3")", 3}, {"2.5", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The same value goes into both the place and the total, as both follow one rule.
    const auto read = readWith(std::string(R"(,"current":{"id":"q","ask":"Q?","number":)") +
                               c.value + R"(,"of":)" + c.value + "}");
    ASSERT_TRUE(read && read->current);
    EXPECT_EQ(read->current->number, c.read);
    EXPECT_EQ(read->current->of, c.read);
  }
}

// Ids are compared after trimming, so " a " repeats "a" and its "two" is lost. For "b" the first
// entry has a number for words and doesn't count, which makes "four" the first valid answer. The
// entry "c" lacks its question's words.
TEST_F(TemplateConversationTest, KeepsTheFirstAnswerToEachQuestion) {
  const auto c = readWith(R"(,
      "answered":[{"question":"a","ask":"A?","words":"one"},
                  {"question":" a ","ask":"A?","words":"two"},
                  {"question":"b","ask":"B?","words":3},{"question":"b","ask":"B?","words":"four"},
                  {"question":"c","words":"no ask"}],
      "summary":{"answers":{"question":"a"}})");
  ASSERT_TRUE(c);
  EXPECT_THAT(c->answered, ElementsAre(Said{"a", "A?", "one"}, Said{"b", "B?", "four"}));
  // A single object where a list is expected is not taken as a list of one.
  EXPECT_THAT(c->summaryAnswers, IsEmpty());
}

// A draft is known by its version id. Everything else may be missing: the title then falls back on
// the template's "Tea timer", and the permission to ask before is "never".
TEST_F(TemplateConversationTest, FindsTheDraftInDoneOrInTheHandOff) {
  const auto onlyVersion = readWith(R"(,"done":{"versionId":"v1"})");
  ASSERT_TRUE(onlyVersion && onlyVersion->done);
  EXPECT_EQ(*onlyVersion->done,
            Conversation::Done("v1", "Tea timer", std::nullopt, {}, {}, std::nullopt, {}, "never",
                               {}, false, std::nullopt, std::nullopt));

  // A title doesn't make up for a blank version id.
  EXPECT_EQ(readWith(R"(,"done":{"versionId":" ","title":"T"})")->done, std::nullopt);

  // The draft under "done" has no version and is passed over, so the adapted one in the hand-off
  // is read into done. The hand-off keeps its own words beside it.
  const auto handedOff = readWith(R"(,"done":{"title":"no version"},
      "handoff":{"words":"Take it","adapted":{"versionId":"v2","title":"Adapted tea"}})");
  ASSERT_TRUE(handedOff && handedOff->done && handedOff->handoff);
  EXPECT_EQ(handedOff->done->versionID, "v2");
  EXPECT_EQ(handedOff->done->title, "Adapted tea");
  EXPECT_EQ(handedOff->handoff->words, "Take it");
  EXPECT_EQ(handedOff->handoff->said, "");
  EXPECT_EQ(handedOff->handoff->keyService, std::nullopt);
}

// These words are not trimmed, unlike the other texts: three spaces are kept and make a hand-off.
// An empty text, a number or a missing member makes none.
TEST_F(TemplateConversationTest, TakesHandOffWordsAsTheyStand) {
  EXPECT_EQ(readWith(R"(,"handoff":{"words":"   "})")->handoff,
            (Conversation::Handoff{"   ", "", std::nullopt}));
  for (const char* handoff : {R"({"words":""})", R"({"words":7})", R"({"said":"x"})", R"("x")"}) {
    SCOPED_TRACE(handoff);
    EXPECT_EQ(readWith(std::string(R"(,"handoff":)") + handoff)->handoff, std::nullopt);
  }
}

// A question that comes too early is reported as a broken rule, yet the conversation is still
// returned with its question, so a caller can't rely on a failure to notice it.
TEST_F(TemplateConversationTest, ReportsAQuestionWhileANeedLacksItsKey) {
  const auto c = readWith(R"(,"keys":[{"need":"mail","state":"choose"}],
      "current":{"id":"q","ask":"Q?"})");
  ASSERT_TRUE(c && c->current);
  EXPECT_FALSE(c->keysReady());
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::postcondition,
                                      "a question only once every need has a key", kFile)));
  // Without a question the need waiting on its key is no fault.
  EXPECT_TRUE(readWith(R"(,"keys":[{"need":"mail","state":"connect"}])"));
  // The recorder still holds the violation of the first read; a second one would make this 2.
  EXPECT_EQ(contracts.violations().size(), 1u);
}

// Equality leaves out the intro, the model flag, the preview link and members that no field reads,
// but counts the problem, what is left, and the remembered and used facts that the writer gets
// back.
TEST_F(TemplateConversationTest, ComparesWhatThePersonSeesAndWhatTheWriterKept) {
  // The usedFacts list is present but empty, because the cases below tell an empty list from a
  // missing one.
  const std::string base = R"(,"conversationId":"c","intro":"Hi","model":false,
      "previewUrl":"https://v.app/a","remembered":[{"handle":"o/1"}],"usedFacts":[])";
  const auto reference = readWith(base);
  // Where a case repeats a member of `base`, the later one is read.
  const struct {
    // In the row without usedFacts the intro, flag and link are gone too. The rows before it show
    // that these don't count, so the missing list alone makes the difference.
    const char* name;
    std::string members;
    bool equal;
  } cases[] = {
      {"same", base, true},
      {"other intro", base + R"(,"intro":"Hello")", true},
      {"other model flag", base + R"(,"model":true)", true},
      {"other preview", base + R"(,"previewUrl":"https://v.app/b")", true},
      {"member no field reads", base + R"(,"extra":1)", true},
      {"other remembered", base + R"(,"remembered":[])", false},
      {"no usedFacts",
       R"(,"conversationId":"c","remembered":[{"handle":"o/1"}])", false},
      {"other usedFacts", base + R"(,"usedFacts":["x"])", false},
      {"other problem", base + R"(,"problem":"p")", false},
      {"other left", base + R"(,"summary":{"left":1})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readWith(c.members) == reference, c.equal);
  }
}

}  // namespace
}  // namespace velto
