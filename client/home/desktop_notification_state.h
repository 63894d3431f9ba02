// The platform's notification state on a Linux desktop: there is no permission dialog and
// no push service, so the state the host reports (NotificationsAPI::report) is what the
// freedesktop notification service on the session bus offers, read over sd-bus.
//
// Not for showing notices (the notice service's host program does that).
#ifndef VELTO_CLIENT_HOME_DESKTOP_NOTIFICATION_STATE_H_
#define VELTO_CLIENT_HOME_DESKTOP_NOTIFICATION_STATE_H_

#include "client/home/device_notification_status.h"

namespace velto {

// The notification state of this desktop session: `authorized` with alerts when
// org.freedesktop.Notifications has an owner on the session bus, with `sound` when its
// GetCapabilities lists "sound" and never a badge; `denied` with nothing allowed when there
// is no session bus or no notification service on it. Each bus call waits at most 2
// seconds; nothing is started on the bus. Never throws. Blocks.
[[nodiscard]] SystemNotificationState desktopNotificationState();

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_DESKTOP_NOTIFICATION_STATE_H_
