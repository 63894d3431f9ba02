#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_guest.h"
#include "client/spaces/spaces_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Throws;
using testing::SpacesAPITest;
using testing::failureOf;

constexpr const char* kFile = "VeltoClient/space_guests.cpp";
constexpr const char* kSpace = "01HQZ8XK3M9P2R4T6V8W0Y1A2B";
constexpr const char* kGuest = "01HQZ8XK3M9P2R4T6V8W0Y1A2C";
const std::string kHandoff = R"({"url":"https://velto.example/h/abc","code":"abc"})";

class SpaceGuestsTest : public SpacesAPITest {};

TEST_F(SpaceGuestsTest, ListsGuestsEachOnce) {
  answer("velto_space_guests", R"({"guests":[
      {"guestId":"g1","introductionId":"i1","name":"Ada"},
      {"guestId":"g1","introductionId":"i2","name":"Ada again"},
      {"guestId":"g 2","introductionId":"i3","name":"Spaced"},
      {"guestId":"g3","introductionId":"i4","name":"Grace","status":"waiting"}],
    "more":true,"mine":"true"})");
  const SpaceGuestList list = api.guests("s1");
  EXPECT_EQ(onlyBody("velto_space_guests"), R"({"spaceId":"s1"})");
  ASSERT_EQ(list.guests.size(), 2u);
  EXPECT_EQ(list.guests[0].introductionID, "i1");
  EXPECT_TRUE(list.guests[1].waiting());
  EXPECT_TRUE(list.more);
  EXPECT_FALSE(list.mine);

  answer("velto_space_guests", R"({"guests":[]})");
  EXPECT_EQ(api.guests("s1"), (SpaceGuestList{{}, false, false}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SpaceGuestsTest, FailsWithoutAGuestsArray) {
  for (const char* bad : {R"({"guests":{}})", "{}", R"({"guests":"g1"})"}) {
    SCOPED_TRACE(bad);
    answer("velto_space_guests", bad);
    EXPECT_THAT([&] { (void)api.guests("s1"); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                                "Velto's answer to velto_space_guests couldn't "
                                                "be read. This app may need an update.")));
  }
}

TEST_F(SpaceGuestsTest, RemovesAndAnswersWithTheServersNote) {
  answer("velto_space_guest_remove", R"({"note":"  Removed. "})");
  answer("velto_space_guest_same_person", R"({"note":["not text"]})");
  EXPECT_EQ(api.removeGuest("g1", std::nullopt, "s1"), "Removed.");
  EXPECT_EQ(onlyBody("velto_space_guest_remove"), R"({"guestId":"g1","spaceId":"s1"})");
  core.clearRequests();
  EXPECT_EQ(api.removeGuest(" g1", "a1", "s1"), "Removed.");
  EXPECT_EQ(onlyBody("velto_space_guest_remove"),
            R"({"agentId":"a1","guestId":" g1","spaceId":"s1"})");
  core.clearRequests();
  EXPECT_EQ(api.samePerson("g1", "Q.same", "not_me", "s1"), std::nullopt);
  EXPECT_EQ(onlyBody("velto_space_guest_same_person"),
            R"({"answer":"not_me","guestId":"g1","questionId":"Q.same","spaceId":"s1"})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SpaceGuestsTest, HandsOffToTheGuestPages) {
  answer("velto_handoff_create", kHandoff);
  const std::string path = std::string("/spaces/") + kSpace + "/guests/" + kGuest + "/account";
  EXPECT_EQ(api.guestAccountHandoff(path), "https://velto.example/h/abc");
  EXPECT_EQ(onlyBody("velto_handoff_create"),
            R"({"next":")" + path + R"(","to":"browser"})");
  core.clearRequests();
  EXPECT_EQ(api.guestPreviewHandoff(kSpace), "https://velto.example/h/abc");
  EXPECT_EQ(onlyBody("velto_handoff_create"),
            std::string(R"({"next":"/spaces/)") + kSpace + R"(/guest-preview","to":"browser"})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SpaceGuestsTest, RefusesBrokenRulesWithoutSending) {
  answer("velto_handoff_create", kHandoff);
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"guests of no space", [&] { (void)api.guests(""); }, "a space is named by its id"},
      {"guests of a spaced id", [&] { (void)api.guests("s 1"); }, "a space is named by its id"},
      {"remove without a guest", [&] { (void)api.removeGuest("", "a1", "s1"); },
       "a space and a guest of it"},
      {"remove from a spaced id", [&] { (void)api.removeGuest("g1", std::nullopt, "s 1"); },
       "a space and a guest of it"},
      {"answer outside the five", [&] { (void)api.samePerson("g1", "Q.same", "maybe", "s1"); },
       "a guest of a space, the question as read, and an answer the server takes"},
      {"empty question", [&] { (void)api.samePerson("g1", "", "same", "s1"); },
       "a guest of a space, the question as read, and an answer the server takes"},
      {"question of 41", [&] { (void)api.samePerson("g1", std::string(41, 'q'), "same", "s1"); },
       "a guest of a space, the question as read, and an answer the server takes"},
      {"guest with a space", [&] { (void)api.samePerson("g 1", "Q.same", "same", "s1"); },
       "a guest of a space, the question as read, and an answer the server takes"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(SpaceGuestsTest, RefusesHostilePagePaths) {
  answer("velto_handoff_create", kHandoff);
  const std::string prefix = std::string("/spaces/") + kSpace + "/guests/";
  const struct {
    const char* name;
    std::string path;
  } accountPaths[] = {
      {"guest not a ULID", prefix + "g1/account"},
      {"lower-case guest", prefix + "01hqz8xk3m9p2r4t6v8w0y1a2c/account"},
      {"lower-case space", "/spaces/01hqz8xk3m9p2r4t6v8w0y1a2b/guests/" + std::string(kGuest) + "/account"},
      {"trailing slash", prefix + kGuest + "/account/"},
      {"trailing newline", prefix + kGuest + "/account\n"},
      {"query after", prefix + kGuest + "/account?x=1"},
      {"other page", prefix + kGuest + "/delete"},
      {"dot segments", prefix + "../../../x/" + kGuest + "/account"},
      {"no leading slash", prefix.substr(1) + kGuest + "/account"},
      {"empty", ""},
  };
  for (const auto& c : accountPaths) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.guestAccountHandoff(c.path); }));
    EXPECT_THAT(contracts.violations().back(),
                IsViolation(ContractKind::precondition, "a guest account review path", kFile));
  }
  const struct {
    const char* name;
    std::string id;
  } spaceIDs[] = {
      {"traversal", "../../account/delete"},
      {"query", "01HQZ8XK3M9P2R4T6V8W0Y1A?x"},
      {"fragment", "01HQZ8XK3M9P2R4T6V8W0Y1A#x"},
      {"slash", "01HQZ8XK3M9P2R4T6V8/0Y1A2B"},
      {"25 characters", std::string(kSpace).substr(1)},
      {"27 characters", std::string(kSpace) + "C"},
      {"lower case", "01hqz8xk3m9p2r4t6v8w0y1a2b"},
      {"empty", ""},
  };
  for (const auto& c : spaceIDs) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.guestPreviewHandoff(c.id); }));
    EXPECT_THAT(contracts.violations().back(),
                IsViolation(ContractKind::precondition, "a space is named by its id", kFile));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

}  // namespace
}  // namespace velto
