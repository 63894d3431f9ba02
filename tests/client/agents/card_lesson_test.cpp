/*
 * Covers two kinds of offer card, lessons and quieter offers, from JSON to the answers a person
 * may give. Reading checks the kind, the source, the text and the answers, and gives none when a
 * requirement is not met. A lesson that was read also carries a length limit, which its normalized
 * and edited methods use to keep typed text to one short line. The outcome words for both answer
 * types are pinned as well.
 */
#include "client/agents/card_lesson.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/agents/card_quieter.h"
#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::optional<CardLesson> lessonOf(const std::string& json) {
  return CardLesson::read(JSONValue::parse(json));
}

TEST(CardLesson, ReadsALessonOffer) {
  // Answers come from "options" ids and "actions" together. Numeric ids and " edit" with its
  // leading space match nothing, and accept is listed once. The result follows the enum's order,
  // so accept precedes no although "no" is read first.
  const auto lesson = lessonOf(R"({"type":"lesson_offer","line":"  Archive receipts  ",
    "options":[{"id":"no"},{"id":2},{"id":1.5},"accept"],"actions":["accept"," edit"],
    "max_line":120,"agent":{"slug":"@scout@"}})");
  ASSERT_TRUE(lesson.has_value());
  EXPECT_EQ(lesson->line, "Archive receipts");
  EXPECT_THAT(lesson->answers, ElementsAre(LessonAnswer::accept, LessonAnswer::no));
  EXPECT_EQ(lesson->maxLine, 120);
  // The at signs around the slug are stripped before one is put in front.
  EXPECT_EQ(lesson->proposer, "@scout");
  EXPECT_EQ(lesson->proposedBy(), "Proposed by @scout");
}

TEST(CardLesson, GivesNoneForOtherCards) {
  // Each row spoils one thing: the kind, the source twice, a blank line, and an answer that
  // belongs to the quieter card.
  for (const std::string& json :
       {std::string(R"({"kind":"quieter_offer","line":"l","actions":["accept"]})"),
        std::string(R"({"kind":"lesson_offer","source":" edge ","line":"l","actions":["accept"]})"),
        std::string(R"({"kind":"lesson_offer","source":"velto","line":"l","actions":["accept"]})"),
        std::string(R"({"kind":"lesson_offer","line":"  ","actions":["accept"]})"),
        std::string(R"({"kind":"lesson_offer","line":"l","actions":["keep"]})")}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(lessonOf(json), std::nullopt);
  }
  // The source is compared with its case, so "Edge" passes where " edge " did not.
  EXPECT_TRUE(lessonOf(R"({"kind":"lesson_offer","source":"Edge","line":"l","actions":["no"]})"));
}

TEST(CardLesson, BoundsAndProposer) {
  // The extra text goes in before the closing brace, so it must be empty or start with a comma.
  const auto read = [](const std::string& more) {
    return *lessonOf(R"({"kind":"lesson_offer","line":"l","actions":["edit"])" + more + "}");
  };
  // A limit that is zero, above 300 or not a number falls back to 300, while 1 is kept.
  EXPECT_EQ(read(R"(,"max_line":0)").maxLine, 300);
  EXPECT_EQ(read(R"(,"maxLine":301)").maxLine, 300);
  EXPECT_EQ(read(R"(,"max_line":"20")").maxLine, 300);
  EXPECT_EQ(read(R"(,"maxLine":1)").maxLine, 1);
  EXPECT_EQ(read(R"(,"slug":"scout-2")").proposer, "@scout-2");
  EXPECT_EQ(read(R"(,"slug":"Scout")").proposer, std::nullopt);
  // A slug of 64 characters is too long and 63 is the longest shown to pass.
  EXPECT_EQ(read(R"(,"slug":")" + std::string(64, 's') + "\"").proposer, std::nullopt);
  EXPECT_EQ(read(R"(,"slug":")" + std::string(63, 's') + "\"").proposer,
            "@" + std::string(63, 's'));
  EXPECT_EQ(read("").proposedBy(), std::nullopt);
}

TEST(CardLesson, NormalizedAndEditedStayOneBoundedLine) {
  // The recorder has to exist before the calls whose contract violations it collects.
  ScopedContractRecorder contracts;
  CardLesson lesson = *lessonOf(R"({"kind":"lesson_offer","line":"l","actions":["edit"]})");
  // A run of line breaks becomes one space, so "\r\n\n" does not leave three.
  EXPECT_EQ(lesson.normalized("Keep\r\n\nreceipts\rfrom Ada"), "Keep receipts from Ada");
  // Only the break is replaced; the space already after it stays, which leaves two.
  EXPECT_EQ(lesson.edited("  Keep\n receipts \t"), "Keep  receipts");
  lesson.maxLine = 5;
  EXPECT_EQ(lesson.normalized("abc\ndefgh"), "abc d");
  // The cut comes before the trim: five characters are "   ab", and trimming leaves "ab".
  EXPECT_EQ(lesson.edited("   abcdefgh"), "ab");
  // The limit counts characters, not bytes: five of these letters take ten bytes in UTF-8.
  EXPECT_EQ(lesson.edited("\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"), "\u00E9\u00E9\u00E9\u00E9\u00E9");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(CardLesson, AnswersAndOutcomes) {
  EXPECT_THAT(allCases<LessonAnswer>(),
              ElementsAre(LessonAnswer::accept, LessonAnswer::edit, LessonAnswer::no));
  EXPECT_EQ(outcome(LessonAnswer::accept), "Accepted");
  EXPECT_EQ(outcome(LessonAnswer::edit), "Accepted with your edit");
  EXPECT_EQ(outcome(LessonAnswer::no), "Declined");
  EXPECT_EQ(outcome(QuieterAnswer::quieter), "Made quieter: mentions only");
  EXPECT_EQ(outcome(QuieterAnswer::keep), "Kept");
  EXPECT_EQ(rawValue(QuieterAnswer::quieter), "quieter");
}

TEST(CardQuieter, NeedsATitleAndAnAnswer) {
  const auto read = [](const char* json) { return CardQuieter::read(JSONValue::parse(json)); };
  // The answers again come out in enum order, quieter first, whatever order the card used.
  EXPECT_EQ(read(R"({"type":"quieter_offer","title":"Receipts","actions":["keep","quieter"]})"),
            (CardQuieter{{QuieterAnswer::quieter, QuieterAnswer::keep}}));
  EXPECT_EQ(read(R"({"kind":"quieter_offer","actions":["keep"]})"), std::nullopt);
  EXPECT_EQ(read(R"({"kind":"quieter_offer","title":"t","options":[{"id":"accept"}]})"),
            std::nullopt);
  EXPECT_EQ(read(R"({"kind":"quieter_offer","source":"edge","title":"t","actions":["keep"]})"),
            std::nullopt);
}

}  // namespace
}  // namespace velto
