/*
 * Checks how ThreadVeltoRouting::read accepts, trims down or refuses a routing object, and how the
 * result is stored. The helpers start from a small accepted object: routing adds members to it,
 * and replaced swaps or removes one. A fault in a required member refuses the whole object, while
 * a fault in most optional ones drops that part alone. Choices and interruptions have readers of
 * their own, which are tested directly, and the stored form at the end follows looser rules than
 * the reader.
 */
#include "client/conversations/thread_velto_routing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using Routing = ThreadVeltoRouting;

// The same UUID as kLower in upper case, so a test can see which ids the reader lower-cases and
// which it keeps as sent.
constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kOther = "0f2504e0-4f89-41d3-9a0c-0305e82c3302";

// Has no braces, so that the helpers can add members before closing the object.
const std::string kBase = R"("schema":"velto-contextual-routing/v1","revision":3,)"
                          R"("state":"queued","recipients":[],"can_correct":true)";

// Extra members must begin with a comma. They may repeat a key of the base, as some tests do with
// recipients, and then the later one is expected to count.
std::optional<Routing> routing(const std::string& members = "") {
  return Routing::read(JSONValue::parse("{" + kBase + members + "}"));
}

// Works on the parsed object, so the key is there once or not at all, with no reliance on how
// repeated keys are read.
std::optional<Routing> replaced(const std::string& key, const std::string& value) {
  JSONValue object = JSONValue::parse("{" + kBase + "}");
  if (value.empty()) {
    object.object()->erase(key);
  } else {
    // The value is parsed as JSON, so a text needs its own quotes.
    object.object()->insertOrAssign(key, JSONValue::parse(value));
  }
  return Routing::read(object);
}

// Puts the texts in unescaped, so they must not hold quotes or backslashes. An empty agent leaves
// the key out.
std::string recipient(const std::string& id, const std::string& name,
                      const std::string& agent = "") {
  std::string item = R"({"user_id":")" + id + R"(","name":")" + name + "\"";
  if (!agent.empty()) item += R"(,"agent_name":")" + agent + "\"";
  return item + "}";
}

TEST(ThreadVeltoRouting, ReadsAFullRouting) {
  // The recipients here follow the empty list in the base. Upper-case ids are used for the user,
  // the task, the retry and the delivered questions, to compare how each is kept.
  const auto read = routing(std::string(R"(,"recipients":[)") + recipient(kUpper, "Ana Lee") +
                            "," + recipient(kOther, "Bo", "Scout") +
                            R"(],"recipient_schema":"velto-recipients/v1",)"
                            R"("task_source_message_id":")" + kUpper +
                            R"(","original_text":" Fix it ","other_agent":true,)"
                            R"("reason":"task_unclear","waiting_words":"Pick a task",)"
                            R"("interruption":{"notes":["Stopped"],"retry_request":true,)"
                            R"("retry":{"work_id":")" + kUpper + R"(","turn_id":2}},)"
                            R"("delivery":{"state":"pending","returned_to_parent":true},)"
                            R"("delivered_question_ids":[")" + kUpper + R"(",")" + kUpper +
                            R"("],"answered_question_ids":[")" + kOther +
                            R"("],"addressed":true)");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->revision, 3);
  EXPECT_EQ(read->state, "queued");
  // The user id comes back in lower case, while the task further down keeps the case it was sent
  // in.
  EXPECT_THAT(read->recipients,
              ElementsAre(Routing::Choice{kLower, "Ana Lee", std::nullopt},
                          Routing::Choice{kOther, "Bo", "Scout"}));
  // An agent name answers for itself; without one the owner's first name is used.
  EXPECT_EQ(read->recipients[0].answerer(), "Ana's Velto");
  EXPECT_EQ(read->recipients[1].answerer(), "Scout");
  EXPECT_EQ(read->recipientSchema, "velto-recipients/v1");
  EXPECT_TRUE(read->canCorrect);
  EXPECT_EQ(read->task, kUpper);
  EXPECT_EQ(read->originalText, " Fix it ");
  EXPECT_TRUE(read->otherAgent);
  EXPECT_EQ(read->reason, "task_unclear");
  EXPECT_EQ(read->waitingWords, "Pick a task");
  // Has the note text, the retry with its work id in lower case, and the retry request.
  EXPECT_EQ(read->interruption,
            (Routing::Interruption{"Stopped", Routing::Interruption::Retry{kLower, 2}, true}));
  ASSERT_TRUE(read->delivery);
  EXPECT_TRUE(read->delivery->returnedToParent);
  // Delivered ids keep their case and may repeat. Answered ids may not, as a later test shows.
  EXPECT_THAT(*read->deliveredQuestions, ElementsAre(kUpper, kUpper));
  EXPECT_THAT(*read->answeredQuestions, ElementsAre(kOther));
  EXPECT_TRUE(read->addressed());
}

// Each case changes one member of an accepted object, so the refusal comes from that member.
TEST(ThreadVeltoRouting, RefusedObjects) {
  struct Case {
    const char* name;
    std::string key;
    std::string value;  // empty: the key is removed
  };
  // Twenty-one entries, each well formed by itself. The comma goes before all but the first.
  std::string many = "[";
  for (int i = 0; i < 21; ++i) many += (i ? "," : "") + recipient(kLower, "Ana");
  many += "]";
  const Case cases[] = {
      {"schema version 2", "schema", R"("velto-contextual-routing/v2")"},
      {"revision -1", "revision", "-1"},
      {"revision 2.5", "revision", "2.5"},
      {"revision as text", "revision", R"("3")"},
      {"a state outside the sixteen", "state", R"("Queued")"},
      {"21 recipients", "recipients", many},
      {"a recipient without a UUID", "recipients", "[" + recipient("ana", "Ana") + "]"},
      {"a recipient with an empty name", "recipients", "[" + recipient(kLower, "") + "]"},
      {"can_correct missing", "can_correct", ""},
      {"can_correct as text", "can_correct", R"("true")"},
      {"a task id that is no UUID", "task_source_message_id", R"("m1")"},
      {"an input question that is no UUID", "input_question_message_id", R"("q1")"},
  };
  // A bad id of a recipient, task or input question refuses the whole routing, not just that
  // entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(replaced(c.key, c.value), std::nullopt);
  }
  // A list is not an object, so nothing is read.
  EXPECT_FALSE(Routing::read(JSONValue::parse("[]")));
}

TEST(ThreadVeltoRouting, OptionalPartsAreDroppedByThemselves) {
  // A number here counts as no task and the routing stays, whereas the text "m1" in the test above
  // refuses it.
  const auto plain = routing(R"(,"task_source_message_id":42)");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->task, std::nullopt);
  EXPECT_FALSE(plain->otherAgent);
  // Without the key the mark is false and not unset, which is why it shows up in the stored form
  // below.
  EXPECT_EQ(plain->addressedMark, false);
  EXPECT_FALSE(plain->addressed());
  EXPECT_TRUE(routing(R"(,"recipients":[])"));

  struct Case {
    const char* name;
    std::string members;
  };
  // Built by a lambda that is called at once, so the list can be const. All 21 ids are well-formed
  // UUIDs, which leaves their form out of the question.
  const std::string ids21 = [] {
    std::string ids = "[";
    for (int i = 0; i < 21; ++i) ids += std::string(i ? "," : "") + "\"" + kLower + "\"";
    return ids + "]";
  }();
  const Case dropped[] = {
      {"a reason with a space", R"(,"reason":"task unclear")"},
      {"a reason outside ASCII", R"(,"reason":"t\u00e2che")"},
      {"a reason of 81 characters", R"(,"reason":")" + std::string(81, 'r') + "\""},
      {"empty waiting words", R"(,"waiting_words":"")"},
      {"waiting words of 301 characters",
       R"(,"waiting_words":")" + std::string(301, 'w') + "\""},
      {"21 delivered ids", R"(,"delivered_question_ids":)" + ids21},
      {"a delivered id that is no UUID", R"(,"delivered_question_ids":["q1"])"},
      {"21 answered ids", R"(,"answered_question_ids":)" + ids21},
      {"an answered id twice",
       std::string(R"(,"answered_question_ids":[")") + kLower + R"(",")" + kLower + R"("])"},
  };
  // Every case must still give a routing. As each sets one of the four fields and the others are
  // missing anyway, checking all four works for every row.
  for (const auto& c : dropped) {
    SCOPED_TRACE(c.name);
    const auto read = routing(c.members);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->reason, std::nullopt);
    EXPECT_EQ(read->waitingWords, std::nullopt);
    EXPECT_EQ(read->deliveredQuestions, std::nullopt);
    EXPECT_EQ(read->answeredQuestions, std::nullopt);
  }
  // An empty reason is kept, although empty waiting words are dropped.
  EXPECT_EQ(routing(R"(,"reason":"")")->reason, "");
  // Eighty characters is the longest reason kept; the table above drops 81.
  EXPECT_EQ(routing(R"(,"reason":")" + std::string(80, 'r') + "\"")->reason, std::string(80, 'r'));
  // One space and 299 letters make 300, just within the limit that 301 breaks. The space stays, so
  // the words are not trimmed.
  EXPECT_EQ(routing(R"(,"waiting_words":" )" + std::string(299, 'w') + "\"")->waitingWords,
            " " + std::string(299, 'w'));
}

TEST(ThreadVeltoRouting, Choices) {
  // Three spaces are no agent name, so the choice reads without one and its answerer falls back to
  // the owner.
  const auto spaces = Routing::Choice::read(JSONValue::parse(recipient(kLower, "Ana Lee", "   ")));
  ASSERT_TRUE(spaces);
  EXPECT_EQ(spaces->agentName, std::nullopt);
  EXPECT_EQ(spaces->answerer(), "Ana's Velto");
  // The name has no space to cut at, so it is used whole.
  EXPECT_EQ((Routing::Choice{kLower, "ana@example.com", std::nullopt}).answerer(),
            "ana@example.com's Velto");
  // A name of 501 characters refuses the choice, as a choice needs its name.
  EXPECT_EQ(Routing::Choice::read(JSONValue::parse(recipient(kLower, std::string(501, 'n')))),
            std::nullopt);
  // An agent name of 321 characters is merely dropped, because a choice can do without one.
  EXPECT_EQ(Routing::Choice::read(
                JSONValue::parse(recipient(kLower, "Ana", std::string(321, 'a'))))->agentName,
            std::nullopt);
}

TEST(ThreadVeltoRouting, Interruptions) {
  // Makes 25 notes, n0 to n24, to go past the number that is kept.
  std::string notes = "[";
  for (int i = 0; i < 25; ++i) notes += (i ? ",\"n" : "\"n") + std::to_string(i) + "\"";
  notes += "]";
  const auto cut = Routing::Interruption::read(JSONValue::parse(R"({"notes":)" + notes + "}"));
  ASSERT_TRUE(cut);
  // The text ends with n19, so the first twenty notes stay and n20 to n24 are cut. The space in
  // front shows how notes are joined.
  EXPECT_EQ(cut->note.substr(cut->note.size() - 4), " n19");
  EXPECT_FALSE(cut->retryRequest());

  struct Case {
    const char* name;
    std::string json;
    std::optional<Routing::Interruption> expected;
  };
  const std::string upper = kUpper;
  // An interruption needs a note or a retry request to exist. A bad retry, with turn 0 or a work
  // id that is no UUID, is dropped by itself and the note stays; in a good one the work id is
  // lower-cased.
  const Case cases[] = {
      {"a blank note skipped", R"({"notes":["a","  ","b",7]})",
       Routing::Interruption{"a b", std::nullopt, false}},
      {"only a retry request", R"({"retry_request":true})",
       Routing::Interruption{"", std::nullopt, true}},
      {"nothing to tell", R"({"notes":[],"retry_request":false})", std::nullopt},
      {"null", "null", std::nullopt},
      {"turn 0 keeps the interruption",
       R"({"notes":["a"],"retry":{"work_id":")" + upper + R"(","turn_id":0}})",
       Routing::Interruption{"a", std::nullopt, false}},
      {"a work id that is no UUID", R"({"notes":["a"],"retry":{"work_id":"w","turn_id":1}})",
       Routing::Interruption{"a", std::nullopt, false}},
      {"an upper-case work id is lower-cased",
       R"({"notes":["a"],"retry":{"work_id":")" + upper + R"(","turn_id":4}})",
       Routing::Interruption{"a", Routing::Interruption::Retry{kLower, 4}, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Routing::Interruption::read(JSONValue::parse(c.json)), c.expected);
  }
  // No value at all gives the same result as a JSON null in the table above.
  EXPECT_EQ(Routing::Interruption::read(std::nullopt), std::nullopt);
}

TEST(ThreadVeltoRouting, StoredForm) {
  // Fills a recipient, an interruption and a delivery with a time, so the round trip covers nested
  // parts as well as plain fields.
  const auto read = routing(std::string(R"(,"recipients":[)") + recipient(kLower, "Ana") +
                            R"(],"interruption":{"notes":["x"]},)"
                            R"("delivery":{"state":"delivered",)"
                            R"("updated_at":"2024-05-01T10:00:00Z"})");
  ASSERT_TRUE(read);
  testing::expectRoundTrip(*read);
  // Unset optional fields are left out, while false and the empty list are written. The keys are
  // camelCase and in alphabetical order, unlike the snake_case the reader takes.
  EXPECT_EQ(StoredForm::encode(*routing()).encoded(),
            R"({"addressedMark":false,"canCorrect":true,"otherAgent":false,"recipients":[],)"
            R"("revision":3,"state":"queued"})");
  // Decoding applies none of the reader's rules.
  EXPECT_EQ(StoredForm::decodeJSON<Routing>(
                R"({"revision":-4,"state":"other","recipients":[],"canCorrect":false,)"
                R"("otherAgent":false})")
                .state,
            "other");
  // A missing canCorrect is an error with an empty path, as the key belongs to the outermost
  // object. The addressed mark is missing here and in the decoding above, which succeeds without
  // it.
  testing::expectDecodingError<Routing>(
      R"({"revision":1,"state":"queued","recipients":[],"otherAgent":false})",
      DecodingError::Kind::keyNotFound, "", "No value associated with key \"canCorrect\".");
}

}  // namespace
}  // namespace velto
