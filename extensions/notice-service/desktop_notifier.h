// DesktopNotifier: shows a notice content on the Linux desktop through the freedesktop
// notification service (org.freedesktop.Notifications.Notify on the session bus, sd-bus).
//
// Not the notice logic: it shows whatever content the service delivered.
#ifndef VELTO_EXTENSIONS_NOTICE_SERVICE_DESKTOP_NOTIFIER_H_
#define VELTO_EXTENSIONS_NOTICE_SERVICE_DESKTOP_NOTIFIER_H_

#include <optional>
#include <string>

#include "client/people/notification_content.h"
#include "client/people/picture_bitmap.h"

namespace velto::notice_service {

// What the desktop is asked to show.
struct DesktopNotice {
  std::string summary;
  std::string body;
  // The sender's picture, sent as the "image-data" hint.
  std::shared_ptr<const PictureBitmap> image;
};

// The application name every notice carries.
inline constexpr const char* applicationName = "Velto";
// The widest picture sent with a notice, in pixels.
inline constexpr int pictureWidth = 256;

// What `content` looks like on the desktop: for a content updated from a send-message
// intent, the sender's display name as the summary and their picture (decoded, at most 256
// pixels wide) as the image; otherwise the content's title (the application name when it is
// empty). The body is the content's body either way.
[[nodiscard]] DesktopNotice desktopNotice(const NotificationContent& content);

// Sends `notice` to the desktop's notification service. Returns none on success, else a
// short text saying what failed (no session bus, no notification service, a refused call).
[[nodiscard]] std::optional<std::string> notifyDesktop(const DesktopNotice& notice);

}  // namespace velto::notice_service

#endif  // VELTO_EXTENSIONS_NOTICE_SERVICE_DESKTOP_NOTIFIER_H_
