// What cap writers remember: the fact readers, and the operations against the loopback fake
// Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/caps/cap_writer_memory_api.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::repeated;
using testing::ToolAPITest;

using CapWriterMemoryTest = ToolAPITest<CapWriterMemoryAPI>;

// A fact with every member but those `members` replaces or adds (JSON object members, comma
// first).
JSONValue factWith(const std::string& members) {
  // The extra members come after the defaults, so a key such as "handle" can stand twice in the
  // object. The replacement works because the later one is the one read.
  return JSONValue::parse(
      R"({"handle":"o/1","about":"tea","value":"green","words":"Likes green tea")" + members +
      "}");
}

TEST(WriterFact, ReadsAFactLeniently) {
  const auto fact = WriterFact::read(factWith(R"(,"handle":" o/1 ","value":3,"saidBy":"person",
      "line":" Green tea ","at":"2024-05-01T08:20:30Z")"));
  ASSERT_TRUE(fact);
  // Handle and line are trimmed, the number 3 becomes the text "3", and "person" sets the flag for
  // who said it.
  EXPECT_EQ(*fact, (WriterFact{"o/1", "tea", "3", "Likes green tea", true, "Green tea",
                               VeltoTime::date("2024-05-01T08:20:30Z")}));
  // The comparison above would also hold if neither side could read the date, so this makes sure
  // there is one.
  ASSERT_TRUE(fact->at);

  // The limit of 200 counts the "o/" as well: 2 + 198 characters pass and 2 + 199 do not. A value
  // of only spaces counts as missing, and a fraction is not turned into text, although the whole
  // number 3 was.
  const struct {
    const char* name;
    std::string members;
    bool read;
  } cases[] = {
      {"handle of 200", R"(,"handle":"o/)" + repeated("x", 198) + R"(")", true},
      {"handle of 201", R"(,"handle":"o/)" + repeated("x", 199) + R"(")", false},
      {"handle not o/", R"(,"handle":"x/1")", false},
      {"no words", R"(,"words":null)", false},
      {"value of spaces", R"(,"value":"   ")", false},
      {"about a fraction", R"(,"about":1.5)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriterFact::read(factWith(c.members)).has_value(), c.read);
  }
  EXPECT_EQ(WriterFact::read(JSONValue::parse("{}")), std::nullopt);
  EXPECT_EQ(WriterFact::read(JSONValue::parse(R"(["o/1"])")), std::nullopt);

  // These members are optional, so a bad one does not cost the fact. Only the exact text "person"
  // sets the flag, and a date has to be a readable text, not a number of seconds.
  for (const char* members : {R"(,"saidBy":"Person")", R"(,"saidBy":"person ")",
                              R"(,"saidBy":true)", R"(,"at":"soon")", R"(,"at":1714551630)"}) {
    SCOPED_TRACE(members);
    const auto read = WriterFact::read(factWith(members));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->saidByPerson);
    EXPECT_EQ(read->at, std::nullopt);
  }
}

TEST(WriterFact, ReadsWhatAWritersAnswerRememberedUsedAndDidNotKeep) {
  const auto answer = JSONValue::parse(R"({
      "remembered":[{"handle":"o/1","about":"a","value":"v","words":"w","line":"L1"},
                    {"handle":"o/2","about":"a","value":"v","words":"w"},
                    {"handle":"o/1","about":"a","value":"v","words":"w","line":"L1"},"o/3"],
      "usedFacts":[{"line":"a"},"b",{"line":7},{"line":" "},{}],
      "notKept":[" x ","",2,2.5]})");
  const auto remembered = WriterFact::remembered(answer);
  // A remembered fact needs a line here, which a plain read does not ask for, so o/2 is dropped
  // along with the bare text "o/3". The repeated o/1 stays, whereas list() below keeps each handle
  // once.
  ASSERT_EQ(remembered.size(), 2u);
  EXPECT_EQ(remembered[0].handle, "o/1");
  EXPECT_EQ(remembered[1], remembered[0]);
  // A line of 7 becomes "7". The bare text, the blank line and the empty object give nothing.
  EXPECT_THAT(WriterFact::used(answer), ElementsAre("a", "7"));
  // The texts are trimmed and the whole number is kept as "2"; the empty text and the fraction are
  // dropped.
  EXPECT_THAT(WriterFact::notKept(answer), ElementsAre("x", "2"));

  // Members of the wrong kind read as empty lists here, while list() throws when its facts are not
  // an array.
  const auto empty = JSONValue::parse(R"({"remembered":{},"usedFacts":"a","notKept":null})");
  EXPECT_THAT(WriterFact::remembered(empty), IsEmpty());
  EXPECT_THAT(WriterFact::used(empty), IsEmpty());
  EXPECT_THAT(WriterFact::notKept(empty), IsEmpty());
}

TEST_F(CapWriterMemoryTest, ListsEachFactOnceInTheAnswersOrder) {
  answer("velto_cap_memory", R"({"facts":[
      {"handle":"o/b","about":"a","value":"first","words":"w"},
      {"handle":"o/a","about":"a","value":"v","words":"w"},
      {"handle":"o/b","about":"a","value":"second","words":"w"},
      {"handle":"b","about":"a","value":"v","words":"w"}]})");
  const auto facts = api.list();
  EXPECT_EQ(onlyBody("velto_cap_memory"), "{}");
  // Two of four rows stay. The second o/b is dropped in favour of the first, and "b" is no
  // readable handle. The facts keep the answer's order, so o/b comes before o/a.
  ASSERT_EQ(facts.size(), 2u);
  EXPECT_EQ(facts[0].handle, "o/b");
  EXPECT_EQ(facts[0].value, "first");
  EXPECT_EQ(facts[1].handle, "o/a");

  // Single bad rows are passed over, but an answer without a facts array is refused, so it can't
  // be mistaken for an empty memory.
  for (const char* json : {R"({})", R"({"facts":{}})", R"([])"}) {
    SCOPED_TRACE(json);
    answer("velto_cap_memory", json);
    EXPECT_THAT([&] { (void)api.list(); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                                "Velto's answer to velto_cap_memory couldn't be "
                                                "read. This app may need an update.")));
  }
}

TEST_F(CapWriterMemoryTest, SavesThePersonsWordsWithAFreshKey) {
  answer("velto_cap_memory_save", R"({"line":" Noted: green tea "})");
  // The limit of 1,000 applies after trimming: with the white space added in the call below the
  // text is longer, yet it is accepted.
  const std::string words = repeated("w", 1000);
  EXPECT_EQ(api.change(" tea ", "\n " + words + " \t"), "Noted: green tea");
  const JSONValue first = JSONValue::parse(lastBody("velto_cap_memory_save"));
  const std::string key(*first["idempotencyKey"].string());
  // "app:" and a UUID in upper case.
  ASSERT_TRUE(key.starts_with("app:")) << key;
  EXPECT_TRUE(isUUIDString(key.substr(4))) << key;
  // Upper-casing the whole key also turns "app:" into "APP:", so the first four characters are put
  // back. The two are then equal only if the rest had no lower-case letters.
  EXPECT_EQ(key, text::uppercased(key).replace(0, 4, "app:"));
  // The words are sent trimmed, while "about" keeps its spaces. The value is made from the words,
  // cut to their first 200 characters.
  EXPECT_EQ(first, JSONValue(JSONValue::Object{{"about", " tea "},
                                               {"words", words},
                                               {"value", repeated("w", 200)},
                                               {"session", "what cap writers remember"},
                                               {"idempotencyKey", key}}));

  (void)api.change("tea", "Likes green tea");
  const JSONValue second = JSONValue::parse(lastBody("velto_cap_memory_save"));
  EXPECT_EQ(second["value"].string(), "Likes green tea");
  // A new key for each save keeps a second one from being taken for a repeat of the first.
  EXPECT_NE(second["idempotencyKey"].string(), key);
}

TEST_F(CapWriterMemoryTest, RefusesWordsOutOfBoundsAndAnAnswerWithoutALine) {
  // White space alone trims to nothing, so it falls below the lower bound of 1. Both cases give an
  // error with a sentence for the person, not a contract report.
  for (const std::string& words : {std::string(" \n\t "), repeated("w", 1001)}) {
    EXPECT_THAT([&] { (void)api.change("tea", words); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::invalidInput,
                                                "Say it in 1 to 1,000 characters.")));
  }
  // This has to be counted before the next call, which does send a request.
  EXPECT_EQ(core.requestCount(), 0u);

  // A line of only spaces counts as no line, so the save is reported as unreadable although the
  // server answered.
  answer("velto_cap_memory_save", R"({"line":"  "})");
  EXPECT_THAT([&] { (void)api.change("tea", "green"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                              "Velto's answer to velto_cap_memory_save couldn't "
                                              "be read. This app may need an update.")));
}

TEST_F(CapWriterMemoryTest, ForgetsAFactUnderAKeyOfItsHandle) {
  // An empty array has no "ok" to read and still counts as done; only an answer that says
  // otherwise fails, as the next test shows.
  answer("velto_forget", "[]");
  // The key is made from what follows the first two characters, so "o/abc" gives "abc", and "o"
  // gives nothing instead of failing. The same handle gives the same key, which lets a repeated
  // forget be recognised, unlike the fresh key of each save.
  const struct {
    const char* handle;
    const char* key;
  } cases[] = {{"o/abc", "app-forget:abc"}, {"o/", "app-forget:"}, {"o", "app-forget:"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handle);
    // The handle is sent as given; even "o", which WriterFact::read would not take, is not refused
    // here.
    api.forget(c.handle);
    EXPECT_EQ(JSONValue::parse(lastBody("velto_forget")),
              JSONValue(JSONValue::Object{{"handle", c.handle},
                                          {"why", "Forgotten from what cap writers remember."},
                                          {"idempotencyKey", c.key}}));
  }
}

TEST_F(CapWriterMemoryTest, FailsAForgetTheServerSaysDidNotHappen) {
  answer("velto_forget", R"({"ok":true})");
  api.forget("o/abc");
  // An "ok" of false turns into an error with the client's own sentence, and the server's
  // "not_found" does not appear in it.
  answer("velto_forget", R"({"ok":false,"error":"not_found"})");
  EXPECT_THAT([&] { api.forget("o/abc"); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unavailable,
                  "Velto didn't confirm that. Check before you try again.")));
}

}  // namespace
}  // namespace velto
