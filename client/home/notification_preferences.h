// NotificationPreferences: the person's notification preferences as the server keeps them,
// in two records with their own revisions (the account's values that hold everywhere, and
// this device's values in force), with the quiet hours and the pause decided for a moment.
//
// Not for reading or changing them over the network (NotificationsAPI).
#ifndef VELTO_CLIENT_HOME_NOTIFICATION_PREFERENCES_H_
#define VELTO_CLIENT_HOME_NOTIFICATION_PREFERENCES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/stored_form.h"

namespace velto {

// The person's quiet hours: the weekdays they start on (Monday 0 ... Sunday 6), the
// minute of the day they start and the minute they end (exclusive), both 0 to 1439, and
// the time zone they are counted in. A start later than the end runs over midnight.
//
// This is NotificationPreferences::QuietHours, declared outside it: a record nested in
// another and held in a std::optional there has its default member initializers read only
// once the outer record is complete, and clang answers "not default-constructible" before.
struct NotificationQuietHours {
  std::vector<std::int64_t> days;
  std::int64_t startMinute = 0;
  std::int64_t endMinute = 0;
  std::string timeZone;

  // Quiet hours of the four values, stored as given. Preconditions "weekdays from Monday
  // (0) to Sunday (6)", "two different minutes of a day" and "a time zone", reported only.
  [[nodiscard]] static NotificationQuietHours make(std::vector<std::int64_t> days,
                                                   std::int64_t startMinute,
                                                   std::int64_t endMinute, std::string timeZone);

  // Whether `date` falls inside the quiet hours, its weekday, hour and minute taken in
  // the Gregorian calendar of `timeZone`. A span within a day covers its listed days from
  // the start to before the end; a span over midnight covers a listed day from the start
  // on and the day after a listed day before the end. True for a zone the time-zone
  // database does not know.
  [[nodiscard]] bool covers(Date date) const;

  friend bool operator==(const NotificationQuietHours&, const NotificationQuietHours&) = default;
};

// The preferences of one velto_notification_settings answer, read with its exact
// camelCase keys. A plain value.
struct NotificationPreferences {
  // The person's quiet hours (NotificationQuietHours, declared above).
  using QuietHours = NotificationQuietHours;

  // The account's values; `notify` and `mobile` carry the server's words.
  struct Account {
    std::string notify;
    bool previews = false;
    std::string mobile;
    // The instant notices are paused until, as ISO-8601 text.
    std::optional<std::string> pausedUntil;
    std::optional<QuietHours> quietHours;

    // `pausedUntil` as an internet date-time with fractional seconds, else without them;
    // none when absent or unreadable (a bare date too).
    [[nodiscard]] std::optional<Date> pausedUntilDate() const;
    // Whether notices are quiet at `date`: paused until a later instant, else inside the
    // quiet hours when there are some.
    [[nodiscard]] bool quiet(Date date) const;

    friend bool operator==(const Account&, const Account&) = default;
  };

  struct AccountRecord {
    // The number of edits of the account record.
    std::int64_t revision = 0;
    Account values;

    friend bool operator==(const AccountRecord&, const AccountRecord&) = default;
  };

  // This device's values in force, after the server's defaults.
  struct Device {
    bool banners = false;
    bool badge = false;
    bool sound = false;
    bool bounce = false;

    friend bool operator==(const Device&, const Device&) = default;
  };

  struct DeviceRecord {
    // The device's id on the server.
    std::optional<std::string> id;
    // The number of edits of this device's record.
    std::int64_t revision = 0;
    Device effective;

    friend bool operator==(const DeviceRecord&, const DeviceRecord&) = default;
  };

  AccountRecord account;
  DeviceRecord device;

  // The keys an account change may hold.
  static constexpr std::array<std::string_view, 5> accountKeys{"notify", "previews", "mobile",
                                                               "pausedUntil", "quietHours"};
  // The keys a device change may hold.
  static constexpr std::array<std::string_view, 4> deviceKeys{"banners", "badge", "sound",
                                                              "bounce"};

  friend bool operator==(const NotificationPreferences&, const NotificationPreferences&) = default;
};

VELTO_STORED_FIELDS(NotificationPreferences::QuietHours, days, startMinute, endMinute, timeZone)
VELTO_STORED_FIELDS(NotificationPreferences::Account, notify, previews, mobile, pausedUntil,
                    quietHours)
VELTO_STORED_FIELDS(NotificationPreferences::AccountRecord, revision, values)
VELTO_STORED_FIELDS(NotificationPreferences::Device, banners, badge, sound, bounce)
VELTO_STORED_FIELDS(NotificationPreferences::DeviceRecord, id, revision, effective)
VELTO_STORED_FIELDS(NotificationPreferences, account, device)

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_NOTIFICATION_PREFERENCES_H_
