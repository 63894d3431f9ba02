// NotificationsAPI: this device's notice delivery, its activity and test notices; and the
// words of a test's outcome.
#include <string>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/no_input.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/home/notifications_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

// Builds the JSON inputs for this device's notice operations and sends them as blocking tool
// calls. Status, report and activity share one tool and are told apart by their input: empty, a
// "status" object or an "activity" object. The two test operations share another tool and build
// their input in testInput. Caller arguments are checked before the call goes out, so a rejected
// one throws without a request.
constexpr double kTimeout = 30;
constexpr std::string_view kDeviceTool = "velto_notification_device";
constexpr std::string_view kTestTool = "velto_notification_test";
constexpr std::size_t kLongestRegistrationError = 400;

// Both test operations pass the result as a call argument, so a throw here comes before the tool
// call begins. Lowercasing gives test and confirmTest the same key even when the caller's letter
// case differs between them.
JSONValue testInput(std::string_view requestKey, bool opened) {
  if (!VELTO_PRE(isUUIDString(requestKey), "a test's request key, a UUID")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object input{{"requestKey", text::lowercased(requestKey)}};
  // The key is left out of a plain test rather than sent as false.
  if (opened) input.insertOrAssign("opened", true);
  return JSONValue(std::move(input));
}

}  // namespace

std::string_view NotificationTestStatus::words() const {
  if (status == "opened") return "Test opened on this device.";
  if (status == "sent") return "Test sent. Open it to confirm delivery.";
  if (status == "failed" || status == "skipped") return "Test could not be sent.";
  if (status == "uncertain") return "Test delivery is unknown.";
  // Also the answer for a status not listed above, so an unfamiliar word reads as queued.
  return "Test queued. Open it to confirm delivery.";
}

DeviceNotificationStatus NotificationsAPI::deviceStatus() const {
  return tools.call<DeviceNotificationStatus>(Tool(std::string(kDeviceTool)), NoInput{}, kTimeout);
}

DeviceNotificationStatus NotificationsAPI::report(
    const SystemNotificationState& state, std::optional<std::string_view> registrationError) const {
  // None passes but an empty text does not, so a caller with no failure to report must pass none.
  if (!VELTO_PRE(!registrationError || !registrationError->empty(), "an error is said in words")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object status{{"authorization", rawValue(state.authorization)},
                           {"alert", state.alert},
                           {"badge", state.badge},
                           {"sound", state.sound}};
  if (registrationError) {
    // A longer text is shortened to the limit, not refused.
    status.insertOrAssign("registrationError",
                          reading::cut(std::string(*registrationError), kLongestRegistrationError));
  }
  return tools.call<DeviceNotificationStatus>(
      Tool(std::string(kDeviceTool)), JSONValue(JSONValue::Object{{"status", std::move(status)}}),
      kTimeout);
}

JSONValue NotificationsAPI::activity(bool active,
                                     std::optional<std::string_view> conversation) const {
  if (!VELTO_PRE(!conversation || isUUIDString(*conversation), "a conversation by Core's id")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object activity{{"active", active}};
  // Sent in the caller's letter case, unlike a test's request key.
  if (conversation) activity.insertOrAssign("conversationId", *conversation);
  // Asked for as plain JSON, so the answer is handed back without being decoded into a record.
  return tools.call<JSONValue>(Tool(std::string(kDeviceTool)),
                               JSONValue(JSONValue::Object{{"activity", std::move(activity)}}),
                               kTimeout);
}

NotificationTestReceipt NotificationsAPI::test(std::string_view requestKey) const {
  NotificationTestReceipt receipt = tools.call<NotificationTestReceipt>(
      Tool(std::string(kTestTool)), testInput(requestKey, false), kTimeout);
  // The receipt is the server's: one without an id is unreadable, never a contract check.
  if (receipt.id.empty()) throw VeltoError::unreadable(kTestTool);
  return receipt;
}

NotificationTestReceipt NotificationsAPI::confirmTest(std::string_view requestKey) const {
  return tools.call<NotificationTestReceipt>(Tool(std::string(kTestTool)),
                                             testInput(requestKey, true), kTimeout);
}

}  // namespace velto
