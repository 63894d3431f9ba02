/*
 * Checks how feedback JSON becomes an answer with an optional reason and time, and how that is
 * worded back to the person. Reading fills in "not_useful" when only a reason or a time is given,
 * and the wording then builds on the labels of the answer and the reason. The last test pins the
 * order, raw values and labels of the reasons.
 */
#include "client/agents/card_feedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/agents/result_words.h"
#include "client/core/json_value.h"
#include "client/core/localized_date.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

std::optional<CardFeedback> feedbackOf(const char* json) {
  return CardFeedback::read(JSONValue::parse(json));
}

TEST(CardFeedback, ReadsTheAnswerOrStandsInNotUseful) {
  // The answer is trimmed, and losing the reason does not lose the answer.
  EXPECT_EQ(feedbackOf(R"({"answer":" done ","reason":"later on"})"),
            (CardFeedback{"done", std::nullopt, std::nullopt}));
  EXPECT_EQ(feedbackOf(R"({"reason":"not_urgent"})"),
            (CardFeedback{"not_useful", "not_urgent", std::nullopt}));
  const auto timed = feedbackOf(R"({"at":"2026-03-05T10:00:00Z"})");
  ASSERT_TRUE(timed.has_value());
  EXPECT_EQ(timed->answer, "not_useful");
  EXPECT_EQ(feedbackOf(R"({})"), std::nullopt);
  EXPECT_EQ(feedbackOf(R"({"answer":"not useful"})"), std::nullopt);
  EXPECT_EQ(feedbackOf(R"("not_useful")"), std::nullopt);
}

TEST(CardFeedback, WordsRepeatTheAnswer) {
  // The reason's label starts in lower case inside the sentence, so "Don't know them" becomes
  // "don't know them".
  EXPECT_EQ(feedbackOf(R"({"answer":"not_useful","reason":"dont_know_them"})")->words(),
            "You said Not useful: don't know them");
  EXPECT_EQ(feedbackOf(R"({"answer":"matters_a_lot"})")->words(), "You said Matters a lot");
  const auto timed = feedbackOf(R"({"answer":"done","at":"2026-03-05T10:00:00Z"})");
  // The day is worded from the time that was read, so the expectation holds in any time zone.
  EXPECT_EQ(timed->words(), "You said Done, " + ResultWords::day(*timed->at,
                                                                 LocalizedDate::currentLocale(),
                                                                 LocalizedDate::currentTimeZone()));
}

TEST(NotUsefulReason, CasesRawValuesAndLabels) {
  EXPECT_THAT(allCases<NotUsefulReason>(),
              ElementsAre(NotUsefulReason::dontKnowThem, NotUsefulReason::notUrgent,
                          NotUsefulReason::alreadyHandled, NotUsefulReason::other));
  std::string raw;
  std::string labels;
  // Joining the values with a bar checks spelling and order in one comparison.
  for (const NotUsefulReason reason : allCases<NotUsefulReason>()) {
    raw += std::string(rawValue(reason)) + "|";
    labels += std::string(label(reason)) + "|";
  }
  EXPECT_EQ(raw, "dont_know_them|not_urgent|already_handled|other|");
  EXPECT_EQ(labels, "Don't know them|Not urgent|Already handled|Other|");
  // "Other" is the label; the raw value is "other", and matching minds the case.
  EXPECT_EQ(fromRawValue<NotUsefulReason>("Other"), std::nullopt);
}

}  // namespace
}  // namespace velto
