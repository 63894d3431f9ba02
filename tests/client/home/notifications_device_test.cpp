/*
 * Checks the device side of notifications: reading what the server knows of this device, reporting
 * its system state and activity, and sending and confirming a test. Each fixture test sets a
 * tool's answer, makes the call, and then compares the exact body sent or the error thrown. Bad
 * arguments must be refused before a request goes out, whereas bad answers surface as an
 * unreadable error. The last test needs no server and checks the state and wording types alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/home/notifications_api.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Throws;
using Authorization = SystemNotificationState::Authorization;

constexpr const char* kFile = "VeltoClient/notifications_device.cpp";
// The same UUID in both cases shows where the client changes it: test keys go out in lower case,
// while an activity's conversation id is sent as given.
constexpr const char* kUpperUUID = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr const char* kLowerUUID = "6f9619ff-8b86-d011-b42d-00c04fc964ff";

// The tool's name is part of the expected message, so an error that blames another tool doesn't
// match.
auto unreadableAnswerTo(const std::string& tool) {
  return Throws<VeltoError>(IsVeltoError(
      VeltoError::Code::unreadable,
      "Velto's answer to " + tool + " couldn't be read. This app may need an update."));
}

class NotificationsDeviceTest : public testing::ToolAPITest<NotificationsAPI> {};

TEST_F(NotificationsDeviceTest, DeviceStatusReadsWhatTheServerKnows) {
  // An empty object is a valid answer and equals a default status, with no device in it.
  answer("velto_notification_device", "{}");
  EXPECT_EQ(api.deviceStatus(), DeviceNotificationStatus{});
  EXPECT_EQ(onlyBody("velto_notification_device"), "{}");
  answer("velto_notification_device", R"({"device":{"registered":true}})");
  // Starting from a default Device makes the comparison cover the absent members too: id, status
  // and lastTest must stay unset.
  DeviceNotificationStatus::Device registered;
  registered.registered = true;
  EXPECT_EQ(api.deviceStatus().device, registered);
  answer("velto_notification_device",
         R"({"device":{"id":"d1","registered":false,"status":{"authorization":"limited",)"
         R"("sound":true},"lastTest":{"status":"sent"}}})");
  const auto device = api.deviceStatus().device;
  // This must be an ASSERT, because the lines below dereference both optionals and the test has to
  // stop here if one is empty.
  ASSERT_TRUE(device && device->status && device->lastTest);
  EXPECT_EQ(device->status->authorization, "limited");
  EXPECT_EQ(device->lastTest->words(), "Test sent. Open it to confirm delivery.");
  // A device needs registered, and a lastTest needs its status; either one missing makes the whole
  // answer unreadable.
  for (const char* json : {R"({"device":{}})", R"({"device":{"registered":true,"lastTest":{}}})"}) {
    answer("velto_notification_device", json);
    EXPECT_THAT([&] { (void)api.deviceStatus(); }, unreadableAnswerTo("velto_notification_device"));
  }
}

TEST_F(NotificationsDeviceTest, ReportAndActivitySendTheirObjects) {
  answer("velto_notification_device", "{}");
  // The three booleans are alert, badge and sound, in that order, as the expected bodies show.
  const SystemNotificationState undecided{Authorization::notDetermined, true, false, true};
  // Bodies are compared as text, so their keys must come in alphabetical order. An absent error
  // leaves its key out, one of 401 characters is cut to 400, and one of spaces is sent unchanged.
  const testing::SendCase cases[] = {
      {"no registration error", [&] { (void)api.report(undecided, std::nullopt); },
       "velto_notification_device",
       R"({"status":{"alert":true,"authorization":"not_determined","badge":false,"sound":true}})"},
      {"an error of 401", [&] { (void)api.report(undecided, std::string(401, 'e')); },
       "velto_notification_device",
       R"({"status":{"alert":true,"authorization":"not_determined","badge":false,)"
       R"("registrationError":")" + std::string(400, 'e') + R"(","sound":true}})"},
      {"an error of spaces", [&] { (void)api.report({Authorization::denied, false, false, false}, "  "); },
       "velto_notification_device",
       R"({"status":{"alert":false,"authorization":"denied","badge":false,"registrationError":"  ",)"
       R"("sound":false}})"},
      {"inactive", [&] { (void)api.activity(false, std::nullopt); }, "velto_notification_device",
       R"({"activity":{"active":false}})"},
      {"in a conversation", [&] { (void)api.activity(true, kUpperUUID); }, "velto_notification_device",
       std::string(R"({"activity":{"active":true,"conversationId":")") + kUpperUUID + R"("}})"},
  };
  expectSends(cases);
  // Drops the requests recorded by the sends above, so the refusals start from an empty record.
  core.clearRequests();
  // Only a zero-length error is refused here; the two spaces above were accepted as words.
  const testing::RefusedCase refused[] = {
      {"an empty error", [&] { (void)api.report(undecided, ""); }, "an error is said in words"},
      {"a conversation that is no UUID", [&] { (void)api.activity(true, "c1"); },
       "a conversation by Core's id"},
      {"a test key that is no UUID", [&] { (void)api.test("k1"); }, "a test's request key, a UUID"},
  };
  expectRefusedBeforeSending(refused, kFile);
}

TEST_F(NotificationsDeviceTest, TestsSendTheKeyInLowerCase) {
  answer("velto_notification_test", R"({"id":"n1","status":"queued"})");
  EXPECT_EQ(api.test(kUpperUUID), (NotificationTestReceipt{"n1", "queued"}));
  EXPECT_EQ(onlyBody("velto_notification_test"),
            std::string(R"({"requestKey":")") + kLowerUUID + R"("})");
  (void)api.confirmTest(kUpperUUID);
  // Confirming uses the same tool and key as the test itself and differs by the added opened flag.
  EXPECT_EQ(lastBody("velto_notification_test"),
            std::string(R"({"opened":true,"requestKey":")") + kLowerUUID + R"("})");
  // A receipt needs both a non-empty id and a status, whether it answers a test or a confirmation.
  answer("velto_notification_test", R"({"id":"","status":"queued"})");
  EXPECT_THAT([&] { (void)api.test(kLowerUUID); }, unreadableAnswerTo("velto_notification_test"));
  answer("velto_notification_test", R"({"id":"n1"})");
  EXPECT_THAT([&] { (void)api.confirmTest(kLowerUUID); },
              unreadableAnswerTo("velto_notification_test"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(NotificationState, AllowedAndTestWords) {
  // Alert, badge and sound are all on in each case, so the authorization alone decides the result;
  // provisional counts as allowed.
  const std::pair<Authorization, bool> allowed[] = {
      {Authorization::authorized, true}, {Authorization::provisional, true},
      {Authorization::denied, false}, {Authorization::notDetermined, false},
      {Authorization::unknown, false}};
  for (const auto& [authorization, yes] : allowed) {
    EXPECT_EQ((SystemNotificationState{authorization, true, true, true}.allowed()), yes)
        << rawValue(authorization);
  }
  // A status is matched exactly, and one that isn't recognised, such as an empty one or "Opened",
  // falls back to the queued wording.
  const std::pair<const char*, const char*> words[] = {
      {"opened", "Test opened on this device."},
      {"sent", "Test sent. Open it to confirm delivery."},
      {"failed", "Test could not be sent."},
      {"skipped", "Test could not be sent."},
      {"uncertain", "Test delivery is unknown."},
      {"queued", "Test queued. Open it to confirm delivery."},
      {"", "Test queued. Open it to confirm delivery."},
      {"Opened", "Test queued. Open it to confirm delivery."},
  };
  for (const auto& [status, line] : words) {
    EXPECT_EQ(NotificationTestStatus{status}.words(), line) << status;
  }
}

}  // namespace
}  // namespace velto
