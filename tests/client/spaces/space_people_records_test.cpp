/*
 * Feeds hand-written JSON to the readers of named sessions, cap asks and recent entries, and
 * checks what is left after trimming, cutting, deduplication and list limits. A reader of one
 * element answers nullopt when it can't use the element, and the list readers skip such an element
 * and go on. The tests that declare a ScopedContractRecorder do so before the first read, so that
 * the closing check covers those reads: unusable data is dropped without a contract report.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "client/core/velto_time.h"
#include "client/spaces/space_people_records.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

constexpr const char* kUUID = "a1b2c3d4-e5f6-4a5b-8c7d-9e8f7a6b5c4d";
constexpr const char* kUUIDUpper = "A1B2C3D4-E5F6-4A5B-8C7D-9E8F7A6B5C4D";

std::string session(const std::string& context, const std::string& name) {
  return R"({"contextId":")" + context + R"(","name":")" + name + R"("})";
}

TEST(SpaceNamedSession, ReadsTheFirstFiftySessionsOncePerContext) {
  // The context id is padded and in upper case, yet comes back as kUUID, so it is trimmed and
  // lowered. The name of 100 letters is cut to 80, not refused.
  const auto first = SpaceNamedSession::read(JSONValue::parse(std::string(R"({"contextId":" )") + kUUIDUpper +
      R"( ","name":")" + std::string(100, 'n') + R"(","ownerName":" Ann ","ownerId":")" + kUUIDUpper + R"("})"));
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (SpaceNamedSession{kUUID, std::string(80, 'n'), "Ann", kUUID}));
  EXPECT_EQ(SpaceNamedSession::read(JSONValue::parse(session("c1", "Plan"))), std::nullopt);
  EXPECT_EQ(SpaceNamedSession::read(JSONValue::parse(std::string(R"({"contextId":")") + kUUID + R"("})")),
            std::nullopt);
  // An owner id that is no UUID costs only that field; the session itself is still read.
  const auto noOwner = SpaceNamedSession::read(JSONValue::parse(
      std::string(R"({"contextId":")") + kUUID + R"(","name":"Plan","ownerId":"u1"})"));
  ASSERT_TRUE(noOwner);
  EXPECT_EQ(noOwner->ownerID, std::nullopt);

  // The first two ids differ only in case, so the second is a repeat and the first name wins. "x"
  // is no UUID, which leaves one session of three.
  const auto list = SpaceNamedSession::readList(JSONValue::parse(
      "[" + session(kUUIDUpper, "First") + "," + session(kUUID, "Again") + "," + session("x", "Bad") + "]"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "First");

  std::string sixty;
  for (int i = 0; i < 60; ++i) {
    // A UUID has 36 characters, and the 37th is the terminator. Padding i to twelve digits fills
    // the last group, so each id is well formed and distinct.
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    sixty += (i ? "," : "") + session(id, "S" + std::to_string(i));
  }
  const auto many = SpaceNamedSession::readList(JSONValue::parse("[" + sixty + "]"));
  ASSERT_EQ(many.size(), 50u);
  EXPECT_EQ(many.back().name, "S49");
  EXPECT_THAT(SpaceNamedSession::readList(JSONValue::parse("{}")), IsEmpty());
}

TEST(SpaceCapAsks, NeedsAReadableCapAndWordsForWhatWaits) {
  ScopedContractRecorder contracts;
  // The number 7 and the string "7" give the same id, so the second cap is a repeat. One cap has
  // no line, one has a blank line and "c4" is no object, which leaves one cap of five.
  const auto asks = SpaceCapAsks::read(JSONValue::parse(R"({"caps":[
    {"capId":7,"title":" Maps ","line":"Wants a key"},{"capId":"7","title":"Again","line":"x"},
    {"capId":"c2","title":"No line"},{"capId":"c3","title":"T","line":" "},"c4"],
    "waiting":"3","waitingWords":" Three things "})"));
  ASSERT_TRUE(asks);
  EXPECT_EQ(asks->heading, "What your caps here ask you");
  EXPECT_EQ(asks->note, "");
  EXPECT_THAT(asks->caps, ElementsAre(SpaceCapAsks::Cap{"7", "Maps", "Wants a key"}));
  EXPECT_EQ(asks->waiting, 3);
  EXPECT_THAT(asks->waitingWords, Optional(std::string("Three things")));

  const std::string cap = R"("caps":[{"capId":"c1","title":"T","line":"L"}])";
  // The count and its words stand or fall together: without either one, both are dropped. A count
  // above 10,000 is not lowered to the limit but read as 0, and its words go with it.
  const struct {
    const char* name;
    std::string json;
    std::int64_t waiting;
    bool words;
  } waits[] = {
      {"waiting without words", "{" + cap + R"(,"waiting":3})", 0, false},
      {"words without waiting", "{" + cap + R"(,"waiting":0,"waitingWords":"W"})", 0, false},
      {"10,001 waiting", "{" + cap + R"(,"waiting":10001,"waitingWords":"W"})", 0, false},
      {"-1 waiting", "{" + cap + R"(,"waiting":-1,"waitingWords":"W"})", 0, false},
      {"10,000 waiting", "{" + cap + R"(,"waiting":10000,"waitingWords":"W"})", 10000, true},
  };
  for (const auto& c : waits) {
    SCOPED_TRACE(c.name);
    const auto read = SpaceCapAsks::read(JSONValue::parse(c.json));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->waiting, c.waiting);
    EXPECT_EQ(read->waitingWords.has_value(), c.words);
  }
  // With no readable cap left there is nothing to ask, so the answer is nullopt and not an object
  // with an empty list.
  for (const char* json : {R"({"caps":[]})", R"({})", R"({"caps":[{"capId":"c1","title":"T"}]})", R"([])"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(SpaceCapAsks::read(JSONValue::parse(json)), std::nullopt);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpaceRecent, KeepsTheFirstFourReadableOfTheFirstTwenty) {
  ScopedContractRecorder contracts;
  const auto thing = [](const std::string& id, const std::string& at = "2026-05-01T08:20:30Z") {
    return R"({"id":")" + id + R"(","words":"Did it","at":")" + at + R"("})";
  };
  // A value that is no list gives nullopt, while an empty list gives an engaged, empty result;
  // callers can tell the two apart.
  EXPECT_EQ(SpaceRecent::readList(JSONValue::parse("{}")), std::nullopt);
  EXPECT_THAT(SpaceRecent::readList(JSONValue::parse("[]")), Optional(IsEmpty()));

  std::string six;
  for (int i = 0; i < 6; ++i) six += (i ? "," : "") + thing("r" + std::to_string(i));
  // The entry with the time "yesterday" is unreadable and the second r0 is a repeat. Neither uses
  // up one of the four places, so r0, r1, r2 and r3 are kept, and r4 and r5 fall away.
  const auto four = SpaceRecent::readList(JSONValue::parse("[" + thing("r0") + "," + thing("x", "yesterday") +
                                                           "," + six + "]"));
  ASSERT_TRUE(four);
  ASSERT_EQ(four->size(), 4u);
  EXPECT_EQ((*four)[0].id, "r0");
  EXPECT_EQ((*four)[1].id, "r1");
  EXPECT_EQ((*four)[3].id, "r3");

  // One entry without words or time and 19 without a time make 20 unreadable ones. The readable
  // r21 is the 21st, past the part that is looked at, so the result is empty.
  std::string late = R"({"id":"never read"})";
  for (int i = 0; i < 19; ++i) late += R"(,{"id":"no time","words":"w"})";
  late += "," + thing("r21");
  EXPECT_THAT(SpaceRecent::readList(JSONValue::parse("[" + late + "]")), Optional(IsEmpty()));

  const auto one = SpaceRecent::read(JSONValue::parse(R"({"id":")" + std::string(90, 'i') +
                                                      R"(","words":"W","by":" Ann ","at":"2026-05-01T08:20:30Z"})"));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->id, std::string(80, 'i'));
  EXPECT_THAT(one->by, Optional(std::string("Ann")));
  EXPECT_EQ(one->at, *VeltoTime::date("2026-05-01T08:20:30Z"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
