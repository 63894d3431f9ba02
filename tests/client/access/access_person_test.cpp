/*
 * Checks how a JSON answer about one person becomes an AccessPerson, and which faults cost one
 * field and which cost the whole person. The reading tests lay their own members over a small
 * valid person from personJSON, run AccessPerson::read and compare the result. They share no
 * state. Inside velto a bare testing:: finds velto::testing, so gmock's names need the leading ::.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/access/access_person.h"
#include "client/core/json_value.h"
#include "client/core/velto_time.h"
#include "tests/client/access/access_test_json.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::accented;
using testing::lineJSON;
using testing::merged;

// The three base members are enough for a readable person. A key in extra replaces the base one,
// so a case can spoil the id, name or level alone.
JSONValue personJSON(const JSONValue::Object& extra = {}) {
  return merged({{"id", "p1"}, {"name", "Ada"}, {"level", "trusted"}}, extra);
}

TEST(AccessLevel, WordsAndRawValues) {
  const struct {
    AccessLevel level;
    const char* raw;
    const char* words;
  } cases[] = {
      {AccessLevel::member, "member", "Only what's shared here"},
      {AccessLevel::trusted, "trusted", "Full computer access"},
      {AccessLevel::spaceOnly, "space_only", "Space only"},
  };
  EXPECT_THAT(allCases<AccessLevel>(),
              ElementsAre(AccessLevel::member, AccessLevel::trusted, AccessLevel::spaceOnly));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(rawValue(c.level), c.raw);
    EXPECT_EQ(words(c.level), c.words);
  }
}

TEST(AccessPerson, ReadsEveryMemberByItsRule) {
  ScopedContractRecorder contracts;
  // The array ends up with 65 entries: these five, then c0 to c59. The nested array and the blank
  // text are dropped, 7 becomes text and the repeated mail stays, leaving three before c0. The
  // limit of 48 applies after that, so 45 more fit and the last is c44.
  JSONValue::Array customCaps{"mail", "mail", 7, JSONValue::Array{}, " "};
  for (int i = 0; i < 60; ++i) customCaps.push_back("c" + std::to_string(i));
  // The two spaces before 201 characters show that the name is trimmed before it is cut: cutting
  // first would leave 198 accented characters, not 200.
  const auto person = AccessPerson::read(personJSON({
      {"name", "  " + accented(201)},
      {"email", " ada@example.com "},
      {"why", accented(2000)},
      {"question", "Trust Ada?"},
      {"under", "Since May"},
      {"levelName", "Trusted"},
      {"levelWords", "Everything"},
      {"grants", JSONValue::Array{
                     JSONValue::Object{{"words", "Mail for a week"},
                                       {"expiresAt", "2026-05-01T10:20:30Z"}},
                     JSONValue::Object{{"words", "Files"}, {"expiresAt", 1777630830}},
                     JSONValue::Object{{"words", "Drive"}, {"expiresAt", "soon"}},
                     JSONValue::Object{{"expiresAt", "2026-05-01T10:20:30Z"}},
                     "Calendar"}},
      {"customCaps", std::move(customCaps)},
      {"treatment", JSONValue::Object{{"question", "How?"}}},
      {"youGiveHeading", accented(201)},
      {"youGive", JSONValue::Array{lineJSON("s1", "a1", "here"), lineJSON("s1", "a1", "off")}},
      {"givesYouHeading", "They give"},
      {"givesYou", JSONValue::Array{lineJSON("s2", "b1", "memory")}},
      {"less", accented(501)},
      {"summary", JSONValue::Object{{"theyCanAsk", JSONValue::Object{{"level", "off"}}},
                                    {"youCanAsk", JSONValue::Object{{"level", "off"}}}}},
  }));
  ASSERT_TRUE(person.has_value());
  EXPECT_EQ(person->id, "p1");
  EXPECT_EQ(person->name, accented(200));
  EXPECT_EQ(person->email, "ada@example.com");
  EXPECT_EQ(person->level, AccessLevel::trusted);
  EXPECT_EQ(person->why, accented(2000));
  EXPECT_EQ(person->question, "Trust Ada?");
  EXPECT_EQ(person->under, "Since May");
  EXPECT_EQ(person->levelName, "Trusted");
  EXPECT_EQ(person->levelWords, "Everything");
  // An expiry that can't be read as a date costs only the expiry. A grant without words, or one
  // that isn't an object, is dropped whole.
  EXPECT_THAT(person->grants,
              ElementsAre(AccessPersonGrant{"Mail for a week",
                                            VeltoTime::date("2026-05-01T10:20:30Z")},
                          AccessPersonGrant{"Files", std::nullopt},
                          AccessPersonGrant{"Drive", std::nullopt}));
  ASSERT_EQ(person->customCaps.size(), 48u);
  EXPECT_EQ(person->customCaps[0], "mail");
  EXPECT_EQ(person->customCaps[1], "mail");
  EXPECT_EQ(person->customCaps[2], "7");
  EXPECT_EQ(person->customCaps.back(), "c44");
  EXPECT_EQ(person->treatment, std::nullopt);
  EXPECT_EQ(person->youGiveHeading, accented(200));
  // The two lines sent share space s1 and agent a1, so they come out as one, and the earlier, at
  // here, is kept.
  ASSERT_EQ(person->youGive.size(), 1u);
  EXPECT_EQ(person->youGive[0].level.id, AgentLevel::ID::here);
  EXPECT_EQ(person->givesYouHeading, "They give");
  ASSERT_EQ(person->givesYou.size(), 1u);
  EXPECT_EQ(person->less, accented(500));
  ASSERT_TRUE(person->summary.has_value());
  // No oneSided was sent; with both sides off it is computed as false.
  EXPECT_FALSE(person->summary->oneSided);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AccessPerson, KeepsAnEmailOnlyWithAnAtSignWithinBounds) {
  // 244 letters and the ten characters of "@example.c" make 254, the longest email kept. One
  // character more loses the email instead of cutting it, and the person is still read.
  const std::string at254 = std::string(244, 'a') + "@example.c";
  const struct {
    const char* name;
    JSONValue email;
    std::optional<std::string> expected;
  } cases[] = {
      {"254 characters", at254, at254},
      {"255 characters", at254 + "o", std::nullopt},
      {"no at sign", "ada.example.com", std::nullopt},
      {"a number", 42, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto person = AccessPerson::read(personJSON({{"email", c.email}}));
    ASSERT_TRUE(person.has_value());
    EXPECT_EQ(person->email, c.expected);
  }
}

// Any of these faults gives no person at all. An id that is too long is refused, where a long name
// is only cut, and the level must match its raw value in case too.
TEST(AccessPerson, LeavesOutAPersonWithoutIdNameOrKnownLevel) {
  const struct {
    const char* name;
    JSONValue json;
  } cases[] = {
      {"id of 65", personJSON({{"id", std::string(65, 'p')}})},
      {"no id", personJSON({{"id", " "}})},
      {"no name", personJSON({{"name", JSONValue()}})},
      {"unknown level", personJSON({{"level", "owner"}})},
      {"level in another case", personJSON({{"level", "Trusted"}})},
      {"not an object", JSONValue::Array{personJSON()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AccessPerson::read(c.json), std::nullopt);
  }
  const auto longest = AccessPerson::read(personJSON({{"id", std::string(64, 'p')}}));
  ASSERT_TRUE(longest.has_value());
  EXPECT_EQ(longest->id, std::string(64, 'p'));
}

}  // namespace
}  // namespace velto
