// Suggestions about caps: the distinct-id check, and listing and dismissing against the
// loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/caps/cap_suggestion.h"
#include "client/caps/caps_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::CapsAPITest;
using testing::failureOf;
using testing::repeated;

// Violations are matched on the reporting file as well as on kind and phrase, so this text has to
// equal the name the contract report carries.
constexpr const char* kFile = "VeltoClient/cap_suggestion.cpp";
constexpr const char* kList = "velto_cap_suggestion_list";

// The cap is fixed at c1 and the optional members stay absent, so two suggestions made here can
// differ only in id and words.
CapSuggestion suggestion(std::string id, std::string words = "w") {
  return CapSuggestion{std::move(id), "c1", std::nullopt, std::nullopt, std::move(words),
                       std::nullopt};
}

// Case counts, so "a" and "A" are two ids, and an empty list has no repeat. In the last list the
// two "a" entries differ in words and do not stand side by side, yet they still count as a repeat.
TEST(IdsAreDistinct, ComparesIdsAsTextsOnly) {
  EXPECT_TRUE(idsAreDistinct(std::vector<CapSuggestion>{}));
  EXPECT_TRUE(idsAreDistinct(std::vector{suggestion("a"), suggestion("A")}));
  EXPECT_FALSE(idsAreDistinct(std::vector{suggestion("a", "x"), suggestion("b"),
                                          suggestion("a", "y")}));
}

TEST_F(CapsAPITest, ListsSuggestionsWithOrWithoutACap) {
  answer(kList, R"({"suggestions":[
      {"id":"s1","capId":"c1","cap":"Tea","guest":"g1","words":"Shorter","at":"2026-01-02"},
      {"id":"s2","capId":"c2","words":"More"}]})");
  // Without a cap the request body is an empty object; no null capId is sent.
  const auto all = api.suggestions();
  EXPECT_EQ(lastBody(kList), "{}");
  // The answer's order is kept, and the keys s2 lacks become nullopt, not empty texts.
  EXPECT_THAT(all, ElementsAre(CapSuggestion{"s1", "c1", "Tea", "g1", "Shorter", "2026-01-02"},
                               CapSuggestion{"s2", "c2", std::nullopt, std::nullopt, "More",
                                             std::nullopt}));
  (void)api.suggestions(repeated("c", 40));
  // Forty characters is the longest cap id accepted; the refusal test below tries 41. The answer
  // still names c1 and c2, so the client does not compare it with the cap asked for.
  EXPECT_EQ(lastBody(kList), R"({"capId":")" + repeated("c", 40) + R"("})");
  // An empty list is a good answer, unlike the missing or null list refused in the next test.
  answer(kList, R"({"suggestions":[]})");
  EXPECT_THAT(api.suggestions("c1"), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(CapsAPITest, RefusesSuggestionAnswersThatBreakTheirShape) {
  // One bad row costs the whole answer. The key "at" may be absent, but a number there is refused,
  // as is a numeric id.
  for (const char* json : {
           R"({})",
           R"({"suggestions":null})",
           R"({"suggestions":{}})",
           R"({"suggestions":[{"id":"s1","capId":"c1"}]})",
           R"({"suggestions":[{"id":"s1","capId":"c1","words":"w","at":5}]})",
           R"({"suggestions":[{"id":1,"capId":"c1","words":"w"}]})",
       }) {
    SCOPED_TRACE(json);
    answer(kList, json);
    const auto error = failureOf<VeltoError>([&] { (void)api.suggestions(); });
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable,
                                     VeltoError::unreadable(kList).message));
  }
  // A malformed answer is thrown as a VeltoError and leaves no contract report. This has to be
  // checked before the repeated id below adds one.
  EXPECT_THAT(contracts.violations(), IsEmpty());

  answer(kList, R"({"suggestions":[{"id":"s1","capId":"c1","words":"a"},
                                   {"id":"s1","capId":"c2","words":"b"}]})");
  // Both rows have a good shape and differ in cap and words, but share the id s1. That breaks a
  // postcondition, so it is both recorded and thrown as an UnexpectedFailure.
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.suggestions(); }));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::postcondition, "each suggestion once", kFile)));
}

TEST_F(CapsAPITest, DismissesASuggestionAndHandsBackTheAnswer) {
  answer("velto_cap_suggestion_dismiss", R"({"dismissed":true})");
  const JSONValue answered = api.dismiss("s1");
  EXPECT_EQ(lastBody("velto_cap_suggestion_dismiss"), R"({"suggestionId":"s1"})");
  EXPECT_EQ(answered["dismissed"].boolValue(), true);
}

TEST_F(CapsAPITest, RefusesSuggestionIdsBeforeSending) {
  // Each call is wrapped so that nothing runs until the helper invokes it. An empty cap id is
  // refused, whereas leaving the argument out lists without a cap.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"cap of 41", [&] { (void)api.suggestions(repeated("c", 41)); }, "a cap is named by its id"},
      {"empty cap", [&] { (void)api.suggestions(""); }, "a cap is named by its id"},
      {"empty suggestion", [&] { (void)api.dismiss(""); }, "a suggestion is named by its id"},
      {"suggestion of 41", [&] { (void)api.dismiss(repeated("s", 41)); },
       "a suggestion is named by its id"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
