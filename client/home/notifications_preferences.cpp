// NotificationsAPI: reading and changing the account and device notification preferences.
#include <algorithm>
#include <string>

#include "client/core/no_input.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/home/notifications_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kSettingsTool = "velto_notification_settings";

// An empty map fails, so a change that changes nothing is never sent, and one unknown key fails
// the whole map. N is deduced, which lets the account and device key lists differ in length.
template <std::size_t N>
bool keysAmong(const std::map<std::string, JSONValue>& values,
               const std::array<std::string_view, N>& keys) {
  return !values.empty() && std::all_of(values.begin(), values.end(), [&](const auto& entry) {
    return std::find(keys.begin(), keys.end(), entry.first) != keys.end();
  });
}

// Builds the "values" object both changes send. The caller's map is only read, and its keys are
// unique, so no entry overwrites another.
JSONValue::Object valuesOf(const std::map<std::string, JSONValue>& values) {
  JSONValue::Object object;
  for (const auto& [key, value] : values) object.insertOrAssign(key, value);
  return object;
}

// A revision the server sent that counts no edits makes the answer unreadable: it is the
// server's data, so it never stops the app through a contract check.
void requireRevision(std::int64_t revision) {
  if (revision < 0) throw VeltoError::unreadable(kSettingsTool);
}

}  // namespace

NotificationPreferences NotificationsAPI::preferences() const {
  NotificationPreferences preferences =
      tools.call<NotificationPreferences>(Tool(std::string(kSettingsTool)), NoInput{}, kTimeout);
  // Both revisions are checked because the account and the device are changed separately, and each
  // change takes a revision that must not be negative.
  requireRevision(preferences.account.revision);
  requireRevision(preferences.device.revision);
  return preferences;
}

NotificationPreferences NotificationsAPI::changeAccount(
    const std::map<std::string, JSONValue>& account, std::int64_t revision) const {
  // The checks run in order and stop at the first failure. Only the keys of the account's values
  // are checked here, whereas changeDevice() also checks the kind of each value.
  if (!VELTO_PRE(revision >= 0, "a revision read") ||
      !VELTO_PRE(keysAmong(account, NotificationPreferences::accountKeys),
                 "the account's values are notify, previews, mobile, pausedUntil and quietHours")) {
    throw UnexpectedFailure();
  }
  NotificationPreferences preferences = tools.call<NotificationPreferences>(
      Tool(std::string(kSettingsTool)),
      JSONValue(JSONValue::Object{{"revision", revision}, {"values", valuesOf(account)}}), kTimeout);
  // Checks the account's revision, the half this call changed, so that the next account change can
  // start from it.
  requireRevision(preferences.account.revision);
  return preferences;
}

NotificationPreferences NotificationsAPI::changeDevice(
    const std::map<std::string, JSONValue>& device, std::int64_t revision) const {
  // Null is allowed beside true and false because it stands for the default. An empty map passes
  // this test but is refused by keysAmong() below.
  const bool onOffOrDefault = std::all_of(device.begin(), device.end(), [](const auto& entry) {
    return entry.second.boolValue().has_value() || entry.second.isNull();
  });
  if (!VELTO_PRE(revision >= 0, "a revision read") ||
      !VELTO_PRE(keysAmong(device, NotificationPreferences::deviceKeys),
                 "a device's values are banners, badge, sound and bounce") ||
      !VELTO_PRE(onOffOrDefault, "a device's value is on, off or the default")) {
    throw UnexpectedFailure();
  }
  // The "device" member is what tells this request from an account change, which goes to the same
  // tool with the same "revision" and "values" members. Without it the two could not be told apart
  // by shape.
  NotificationPreferences preferences = tools.call<NotificationPreferences>(
      Tool(std::string(kSettingsTool)),
      JSONValue(JSONValue::Object{
          {"revision", revision}, {"values", valuesOf(device)}, {"device", true}}),
      kTimeout);
  // Mirrors changeAccount(): the device is what changed, so its revision is the one that must be
  // usable for the next change.
  requireRevision(preferences.device.revision);
  return preferences;
}

}  // namespace velto
