/*
 * Checks how one person's treatment is read from JSON: a question, four ways to choose from, the
 * chosen one, and optional caps, asks and limits. The helpers build a valid whole, and a test
 * passes in only the members it wants to differ. Two kinds of rule are covered. Optional parts are
 * forgiving, so bad elements are dropped and long texts cut, while the question, the choices and
 * the chosen way must all be right or the result is nullopt.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/access/person_treatment.h"
#include "client/core/json_value.h"
#include "tests/client/access/access_test_json.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::accented;
using testing::merged;

using ChoiceID = PersonTreatment::ChoiceID;
using State = PersonTreatment::Cap::State;

JSONValue choiceJSON(const std::string& id, const std::string& name = "A way") {
  return JSONValue::Object{{"id", id}, {"name", name}};
}

// Puts "works" before "shared", unlike the enum, so a test can tell whether the order of the
// answer is kept.
JSONValue::Array fourChoices() {
  return {choiceJSON("works", "Works with you"), choiceJSON("shared"), choiceJSON("family"),
          choiceJSON("full")};
}

// Members in extra take the place of the valid ones, which lets a test spoil one part and leave
// the rest readable.
JSONValue treatmentJSON(const JSONValue::Object& extra = {}) {
  return merged({{"question", "How do you treat Ada?"},
                 {"choices", fourChoices()},
                 {"chosen", "works"}},
                extra);
}

JSONValue capJSON(const std::string& reach, const std::string& state = "on",
                  const JSONValue::Object& extra = {}) {
  return merged({{"reach", reach}, {"label", "Cap " + reach}, {"state", state}}, extra);
}

TEST(PersonTreatment, RawValuesOfTheFourWaysTheEndsAndTheCapStates) {
  // This is the enum's own order; the choices of an answer keep the order they were sent in.
  EXPECT_THAT(allCases<ChoiceID>(),
              ElementsAre(ChoiceID::shared, ChoiceID::works, ChoiceID::family, ChoiceID::full));
  EXPECT_EQ(rawValue(ChoiceID::family), "family");
  EXPECT_EQ(rawValue(PersonTreatment::FullAccessEnds::untilOff), "until_off");
  // The raw value has an underscore where the C++ name has none, and the C++ name itself is not
  // accepted.
  EXPECT_EQ(fromRawValue<State>("no_account"), State::noAccount);
  EXPECT_EQ(fromRawValue<State>("noAccount"), std::nullopt);
}

TEST(PersonTreatment, ReadsEveryPartByItsRule) {
  JSONValue::Array caps;
  // The account is one past its limit and comes back as accented(254). "on" is a member separate
  // from "state".
  caps.push_back(
      capJSON("mail", "on", {{"on", true}, {"account", accented(255)}, {"words", "Reads mail"}}));
  caps.push_back(capJSON("mail", "off"));                        // a repeat: dropped
  caps.push_back(capJSON(std::string(41, 'r')));                 // reach too long
  caps.push_back(capJSON("calendar", "sometimes"));              // unknown state
  caps.push_back(JSONValue::Object{{"reach", "drive"}, {"state", "off"}});  // no label
  // Has no "on" member, which reads as false, and no account, which reads as nullopt.
  caps.push_back(capJSON("files", "no_account"));
  JSONValue::Array asks;
  // Of these five asks two are kept. The second "pay" is a repeat, and an id of 41 or a label of
  // 201 drops its ask, while words of 1001 are only cut to 1000.
  asks.push_back(JSONValue::Object{{"id", "pay"}, {"label", "Payments"}});
  asks.push_back(JSONValue::Object{{"id", "pay"}, {"label", "Again"}});
  asks.push_back(JSONValue::Object{{"id", std::string(41, 'i')}, {"label", "Long"}});
  asks.push_back(JSONValue::Object{{"id", "mail"}, {"label", accented(201)}});
  asks.push_back(JSONValue::Object{{"id", "send"}, {"label", "Sending"}, {"words", accented(1001)}});
  // 75 elements in all, of which the first 60 are looked at. The first five give three limits,
  // since the blank text and the object are dropped and the number 42 becomes text. The other 55
  // are "limit", so 3 + 55 = 58 are kept.
  JSONValue::Array limits{" Only weekdays ", 42, "", JSONValue::Object{}, accented(1001)};
  for (int i = 0; i < 70; ++i) limits.push_back("limit");

  const auto treatment = PersonTreatment::read(treatmentJSON(
      {{"question", accented(301)},
       {"changed", true},
       {"capsHeading", accented(201)},
       {"capsNote", " Note "},
       {"caps", std::move(caps)},
       {"asksEachTime", std::move(asks)},
       {"fullAccess", JSONValue::Object{{"words", accented(201)}}},
       {"limits", std::move(limits)}}));
  ASSERT_TRUE(treatment.has_value());
  EXPECT_EQ(treatment->question, accented(300));
  ASSERT_EQ(treatment->choices.size(), 4u);
  // "works" comes first as it was sent, and a choice without words gets an empty text.
  EXPECT_EQ(treatment->choices[0], (PersonTreatment::Choice{ChoiceID::works, "Works with you", ""}));
  EXPECT_EQ(treatment->choices[3].id, ChoiceID::full);
  EXPECT_EQ(treatment->chosen, ChoiceID::works);
  EXPECT_TRUE(treatment->changed);
  EXPECT_EQ(treatment->capsHeading, accented(200));
  EXPECT_EQ(treatment->capsNote, "Note");
  EXPECT_THAT(treatment->caps,
              ElementsAre(PersonTreatment::Cap{"mail", "Cap mail", true, State::on,
                                               accented(254), "Reads mail"},
                          PersonTreatment::Cap{"files", "Cap files", false, State::noAccount,
                                               std::nullopt, ""}));
  EXPECT_THAT(treatment->asksEachTime,
              ElementsAre(PersonTreatment::Ask{"pay", "Payments", ""},
                          PersonTreatment::Ask{"send", "Sending", accented(1000)}));
  EXPECT_EQ(treatment->fullAccessWords, accented(200));
  // An ASSERT, because the elements are indexed below.
  ASSERT_EQ(treatment->limits.size(), 58u);
  EXPECT_EQ(treatment->limits[0], "Only weekdays");
  EXPECT_EQ(treatment->limits[1], "42");
  EXPECT_EQ(treatment->limits[2], accented(1000));
}

TEST(PersonTreatment, MissingPartsReadAsEmpty) {
  // "changed" is a text here, not a boolean, and must not count as true.
  const auto treatment = PersonTreatment::read(treatmentJSON({{"changed", "true"}}));
  ASSERT_TRUE(treatment.has_value());
  EXPECT_FALSE(treatment->changed);
  EXPECT_EQ(treatment->capsHeading, "");
  EXPECT_EQ(treatment->capsNote, "");
  EXPECT_THAT(treatment->caps, IsEmpty());
  EXPECT_THAT(treatment->asksEachTime, IsEmpty());
  // Full access words are nullopt when absent, where the other missing texts read as empty, so a
  // caller can tell that the part wasn't sent.
  EXPECT_EQ(treatment->fullAccessWords, std::nullopt);
  EXPECT_THAT(treatment->limits, IsEmpty());
}

TEST(PersonTreatment, KeepsTheFirstTwentyCapsBeforeDroppingRepeats) {
  JSONValue::Array caps;
  // Even positions all share one reach and odd ones have their own. If repeats were dropped before
  // the cut, all 25 elements would shrink to 13 caps and the last would be "23".
  for (int i = 0; i < 25; ++i) caps.push_back(capJSON(i % 2 == 0 ? "even" : std::to_string(i)));
  const auto treatment = PersonTreatment::read(treatmentJSON({{"caps", std::move(caps)}}));
  ASSERT_TRUE(treatment.has_value());
  // Elements 0 to 19: ten odd reaches and "even" once.
  EXPECT_EQ(treatment->caps.size(), 11u);
  // Position 19 is the last one looked at, and its reach is odd and so kept.
  EXPECT_EQ(treatment->caps.back().reach, "19");
}

TEST(PersonTreatment, IsNoneUnlessTheFourWaysReadOnceEach) {
  const auto withChoices = [](JSONValue::Array choices) {
    return treatmentJSON({{"choices", std::move(choices)}});
  };
  // Each case spoils one part of a valid treatment. Choices are not thinned out as caps are: five
  // of them fail although the four ways are all there, and a name of 201 fails instead of being
  // cut. A null "chosen" stands for a missing one.
  const struct {
    const char* name;
    JSONValue json;
  } cases[] = {
      {"five choices", withChoices({choiceJSON("works"), choiceJSON("shared"),
                                    choiceJSON("family"), choiceJSON("full"),
                                    choiceJSON("full")})},
      {"three choices", withChoices({choiceJSON("works"), choiceJSON("shared"),
                                     choiceJSON("family")})},
      {"an unknown id", withChoices({choiceJSON("works"), choiceJSON("shared"),
                                     choiceJSON("family"), choiceJSON("friends")})},
      {"an id twice", withChoices({choiceJSON("works"), choiceJSON("shared"),
                                   choiceJSON("family"), choiceJSON("works")})},
      {"a name of 201", withChoices({choiceJSON("works"), choiceJSON("shared"),
                                     choiceJSON("family"), choiceJSON("full", accented(201))})},
      {"a choice that is text", withChoices({choiceJSON("works"), choiceJSON("shared"),
                                             choiceJSON("family"), "full"})},
      {"choices not an array", treatmentJSON({{"choices", JSONValue::Object{}}})},
      {"chosen unknown", treatmentJSON({{"chosen", "friends"}})},
      {"no chosen", treatmentJSON({{"chosen", JSONValue()}})},
      {"blank question", treatmentJSON({{"question", "  "}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PersonTreatment::read(c.json), std::nullopt);
  }
  // No value at all gives the same result as an unreadable one.
  EXPECT_EQ(PersonTreatment::read(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velto
