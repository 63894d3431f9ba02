// The device side of notifications: the platform's notification permission and settings as
// the host reads them (SystemNotificationState), what the server knows about this device's
// notice delivery (DeviceNotificationStatus), and the receipt and outcome of a test notice.
//
// Not for the calls (NotificationsAPI) nor for reading the state off the desktop's
// notification service (system_notification_bus.h).
#ifndef VELTO_CLIENT_HOME_DEVICE_NOTIFICATION_STATUS_H_
#define VELTO_CLIENT_HOME_DEVICE_NOTIFICATION_STATUS_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// What the platform's notification settings say, built by the host; never read from JSON.
// A plain value.
struct SystemNotificationState {
  enum class Authorization { authorized, denied, notDetermined, provisional, unknown };

  Authorization authorization = Authorization::unknown;
  bool alert = false;
  bool badge = false;
  bool sound = false;

  // Whether notices are allowed: authorized or provisional.
  [[nodiscard]] bool allowed() const {
    return authorization == Authorization::authorized ||
           authorization == Authorization::provisional;
  }

  friend bool operator==(const SystemNotificationState&, const SystemNotificationState&) = default;
};

template <>
struct RawValues<SystemNotificationState::Authorization> {
  using A = SystemNotificationState::Authorization;
  static constexpr std::array values{RawCase{A::authorized, "authorized"},
                                     RawCase{A::denied, "denied"},
                                     RawCase{A::notDetermined, "not_determined"},
                                     RawCase{A::provisional, "provisional"},
                                     RawCase{A::unknown, "unknown"}};
};

// The status of the last test notice, with the line shown for it.
struct NotificationTestStatus {
  std::string status;

  // "Test opened on this device." for "opened"; "Test sent. Open it to confirm delivery."
  // for "sent"; "Test could not be sent." for "failed" and "skipped"; "Test delivery is
  // unknown." for "uncertain"; "Test queued. Open it to confirm delivery." for any other
  // status. Exact, case-sensitive.
  [[nodiscard]] std::string_view words() const;

  friend bool operator==(const NotificationTestStatus&, const NotificationTestStatus&) = default;
};

// What the device last reported; `authorization` is read as any text. This is
// DeviceNotificationStatus::Reported.
struct DeviceNotificationReport {
  std::optional<std::string> authorization;
  std::optional<bool> alert;
  std::optional<bool> badge;
  std::optional<bool> sound;
  std::optional<std::string> registrationError;

  friend bool operator==(const DeviceNotificationReport&, const DeviceNotificationReport&) = default;
};

// This device as the server knows it: DeviceNotificationStatus::Device. Declared outside it,
// as the report is: a record nested in another and held in a std::optional there has its
// default member initializers read only once the outer record is complete, and clang answers
// "not default-constructible" before.
struct DeviceNotificationDevice {
  std::optional<std::string> id;
  std::optional<std::string> platform;
  bool registered = false;
  std::optional<std::string> environment;
  std::optional<DeviceNotificationReport> status;
  std::optional<NotificationTestStatus> lastTest;

  friend bool operator==(const DeviceNotificationDevice&, const DeviceNotificationDevice&) = default;
};

// What the server knows about this device's notice delivery, read with its exact camelCase
// keys. A plain value.
struct DeviceNotificationStatus {
  using Reported = DeviceNotificationReport;
  using Device = DeviceNotificationDevice;

  std::optional<Device> device;

  friend bool operator==(const DeviceNotificationStatus&, const DeviceNotificationStatus&) = default;
};

// The receipt of a test notice.
struct NotificationTestReceipt {
  std::string id;
  std::string status;

  friend bool operator==(const NotificationTestReceipt&, const NotificationTestReceipt&) = default;
};

VELTO_STORED_FIELDS(NotificationTestStatus, status)
VELTO_STORED_FIELDS(DeviceNotificationStatus::Reported, authorization, alert, badge, sound,
                    registrationError)
VELTO_STORED_FIELDS(DeviceNotificationStatus::Device, id, platform, registered, environment,
                    status, lastTest)
VELTO_STORED_FIELDS(DeviceNotificationStatus, device)
VELTO_STORED_FIELDS(NotificationTestReceipt, id, status)

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_DEVICE_NOTIFICATION_STATUS_H_
