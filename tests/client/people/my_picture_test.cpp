/*
 * Checks how a person's own Core id, picture and picture state are read from a JSON answer, and
 * how the same value is built directly. Reading goes through a table of answers compared with
 * whole MyPicture values. Both ways bring ids to lower case, but only make reports a contract
 * violation for an id that is not a UUID; read just leaves the id out.
 */
#include "client/people/my_picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const std::string kPicture = R"({"key":"AbCdEfGhIjKlMnOpQr-_09","url":"/api/v1/pictures/abc"})";
const PersonPicture kRead{"AbCdEfGhIjKlMnOpQr-_09", "/api/v1/pictures/abc"};
// What read gives for a picture that comes without a state, or with a state that says only that it
// is set: set, with no source and both flags off.
const PictureState kSetPlain{true, std::nullopt, false, false};

MyPicture readJSON(const std::string& json) {
  const JSONValue answer = JSONValue::parse(json);
  return MyPicture::read(answer);
}

TEST(MyPicture, Read) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* name;
    std::string json;
    MyPicture expected;
  };
  // A nested user or person object is looked at for the id, the picture and the state, and the
  // answer's own members are used as well. A state that is not set wins over a picture that is
  // present. An id with blanks around it is trimmed, while a nested id that is no UUID gives no id
  // even though the top level has a good one.
  const Case cases[] = {
      {"state not set drops the picture",
       std::string(R"({"user":{"coreId":")") + kUpper + R"(","picture":)" + kPicture +
           R"(},"picture_state":{"set":false}})",
       MyPicture{kLower, std::nullopt, PictureState::none()}},
      {"top-level id and picture without a state",
       std::string(R"({"core_user_id":"  )") + kUpper + R"(  ","picture":)" + kPicture + "}",
       MyPicture{kLower, kRead, kSetPlain}},
      {"a user that is not an object hides the person",
       std::string(R"({"user":"ann","person":{"coreId":")") + kUpper + R"("},"core_user_id":")" +
           kLower + "\"}",
       MyPicture{kLower, std::nullopt, PictureState::none()}},
      {"person object and its own state",
       std::string(R"({"person":{"core_id":")") + kLower + R"(","picture":)" + kPicture +
           R"(,"pictureState":{"set":true,"source":"upload"}}})",
       MyPicture{kLower, kRead, PictureState{true, PictureState::Source::upload, false, false}}},
      {"answer's state before the person's",
       std::string(
           R"({"user":{"picture_state":{"set":false}},"pictureState":{"set":true},"picture":)") +
           kPicture + "}",
       MyPicture{std::nullopt, kRead, kSetPlain}},
      {"set state without a picture", R"({"picture_state":{"set":true,"card":true}})",
       MyPicture{std::nullopt, std::nullopt, PictureState{true, std::nullopt, false, true}}},
      {"a person id that is not a UUID does not fall back",
       std::string(R"({"user":{"coreId":"ann"},"core_user_id":")") + kLower + "\"}",
       MyPicture{std::nullopt, std::nullopt, PictureState::none()}},
      {"a numeric id", R"({"core_user_id":42})",
       MyPicture{std::nullopt, std::nullopt, PictureState::none()}},
      {"nothing", "{}", MyPicture{std::nullopt, std::nullopt, PictureState::none()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readJSON(c.json), c.expected);
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(MyPicture, MakeLowercasesAndReportsAnIdThatIsNotAUUID) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(MyPicture::make(kUpper, std::nullopt, PictureState::none()).coreID, kLower);
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
  // The broken precondition is reported, but the value is still made, with the text in lower case.
  EXPECT_EQ(MyPicture::make("Ann", std::nullopt, PictureState::none()).coreID, "ann");
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition, "a Core id is a UUID",
                                                 "VeltoClient/my_picture.cpp")));
}

}  // namespace
}  // namespace velto
