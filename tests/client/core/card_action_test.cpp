/*
 * Pins the text form of CardAction, which StoredForm also writes to JSON. The strings have to stay
 * as they are for stored values to remain readable.
 */
#include "client/core/card_action.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {
namespace {

TEST(CardAction, RawValuesReadBackExactly) {
  struct Case {
    std::string_view text;
    std::optional<CardAction> expected;
  };
  // Matching is exact: no trimming, no case folding, and the C++ name checkAgain is not accepted
  // for check_again.
  const Case cases[] = {
      {"done", CardAction::done},
      {"check_again", CardAction::checkAgain},
      {"resume_agent", CardAction::resumeAgent},
      {"run_anyway", CardAction::runAnyway},
      {"not_useful", CardAction::notUseful},
      {"should_have_shown", CardAction::shouldHaveShown},
      {"Done", std::nullopt},
      {" done", std::nullopt},
      {"done ", std::nullopt},
      {"checkAgain", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(fromRawValue<CardAction>(c.text), c.expected);
  }
}

TEST(CardAction, EveryCaseHasItsOwnRawValueInDeclarationOrder) {
  const auto cases = allCases<CardAction>();
  // A new case has to update this count, and one added at either end the two checks below.
  ASSERT_EQ(cases.size(), 15u);
  EXPECT_EQ(cases.front(), CardAction::done);
  EXPECT_EQ(cases.back(), CardAction::shouldHaveShown);
  for (const CardAction action : cases) {
    const std::string_view raw = rawValue(action);
    SCOPED_TRACE(std::string(raw));
    // Reading each raw value back to its own case also proves that no two cases share a string.
    EXPECT_EQ(fromRawValue<CardAction>(raw), action);
  }
}

TEST(CardAction, StoredFormIsTheRawValue) {
  EXPECT_EQ(StoredForm::encode(CardAction::shouldHaveShown), JSONValue("should_have_shown"));
  EXPECT_EQ(StoredForm::decodeJSON<CardAction>(R"("check_again")"), CardAction::checkAgain);
  EXPECT_THROW((void)StoredForm::decodeJSON<CardAction>(R"("checkAgain")"), DecodingError);
}

}  // namespace
}  // namespace velto
