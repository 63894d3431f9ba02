/*
 * Covers the state of a person's picture: whether one is set, where it came from, and two flags.
 * Both ways of building it keep the rule that only a set picture has a source. `make` reports a
 * caller who breaks it, while `read` quietly repairs what came as JSON.
 */
#include "client/people/picture_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using Source = PictureState::Source;

TEST(PictureState, MakeDropsASourceWithoutAPicture) {
  ScopedContractRecorder contracts;
  // The source is dropped because no picture is set, and both flags stay as given. `withoutCard`
  // then clears the last flag alone.
  const auto state = PictureState::make(false, Source::google, true, true);
  EXPECT_EQ(state, (PictureState{false, std::nullopt, true, true}));
  EXPECT_EQ(state.withoutCard(), (PictureState{false, std::nullopt, true, false}));
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition,
                                                 "a source only for a picture that is set",
                                                 "VeltoClient/picture_state.cpp")));
  EXPECT_EQ(PictureState::none(), (PictureState{false, std::nullopt, false, false}));
}

TEST(PictureState, Read) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* name;
    const char* json;
    std::optional<PictureState> state;
  };
  // A member of the wrong type counts as false, so the text "true" does not set a picture. An
  // unknown source is dropped while the picture stays set, since source names match by exact case.
  // If the snake case key is present, its value decides and the camel case key isn't consulted,
  // even when that value is unusable.
  const Case cases[] = {
      {"set from Google", R"({"set":true,"source":"google","google_available":true,"card":true})",
       PictureState{true, Source::google, true, true}},
      {"source in another case", R"({"set":true,"source":"Google"})",
       PictureState{true, std::nullopt, false, false}},
      {"source of a picture not set", R"({"set":false,"source":"upload"})", PictureState::none()},
      {"set as text", R"({"set":"true","source":"upload"})", PictureState::none()},
      {"snake key decides even when not a boolean",
       R"({"google_available":"yes","googleAvailable":true})", PictureState::none()},
      {"camel key alone", R"({"googleAvailable":true})",
       PictureState{false, std::nullopt, true, false}},
      {"card as a number", R"({"card":1})", PictureState::none()},
      {"an array", "[]", std::nullopt},
      {"null", "null", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue json = JSONValue::parse(c.json);
    // An object gives a state even if none of its members can be used; an array or null gives
    // none.
    EXPECT_EQ(PictureState::read(json), c.state);
  }
  EXPECT_EQ(PictureState::read(JSONValueRef()), std::nullopt);
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace velto
