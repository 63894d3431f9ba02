/*
 * Turns a delivered content into a summary, a body and an optional picture, and sends them as one
 * Notify call on the user's session bus. A caller builds the notice with desktopNotice and passes
 * it to notifyDesktop, which writes the arguments in the order Notify expects and waits for the
 * reply. Each send opens its own bus connection.
 */
#include "extensions/notice-service/desktop_notifier.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstring>

#include "client/core/internal/sd_bus_owners.h"

namespace velto::notice_service {

namespace {

using sdbus::Bus;
using sdbus::Error;
using sdbus::Message;

constexpr const char* kService = sdbus::kNotificationsService;
constexpr const char* kPath = sdbus::kNotificationsPath;
constexpr const char* kInterface = sdbus::kNotificationsInterface;
constexpr std::uint64_t kCallTimeoutMicroseconds = 10'000'000;

// sd-bus reports failure as a negative errno value, so the sign is flipped before strerror.
std::string failure(const char* what, int code) {
  return std::string(what) + ": " + std::strerror(-code);
}

// Appends the hints: "image-data" as (iiibiiay) when there is a picture.
int appendHints(sd_bus_message* message, const DesktopNotice& notice) {
  int r = sd_bus_message_open_container(message, 'a', "{sv}");
  // Without a picture the array is closed empty; it must still be written, because Notify expects
  // hints before the timeout.
  if (r < 0 || !notice.image) return r < 0 ? r : sd_bus_message_close_container(message);
  const PictureBitmap& image = *notice.image;
  if ((r = sd_bus_message_open_container(message, 'e', "sv")) < 0) return r;
  if ((r = sd_bus_message_append(message, "s", "image-data")) < 0) return r;
  if ((r = sd_bus_message_open_container(message, 'v', "(iiibiiay)")) < 0) return r;
  if ((r = sd_bus_message_open_container(message, 'r', "iiibiiay")) < 0) return r;
  // After the sizes come the has-alpha flag, 8 bits per sample and 4 channels, so the pixels must
  // be RGBA in rows of bytesPerRow bytes.
  if ((r = sd_bus_message_append(message, "iiibii", image.width, image.height, image.bytesPerRow, 1,
                                 8, 4)) < 0) {
    return r;
  }
  if ((r = sd_bus_message_append_array(message, 'y', image.pixels.data(), image.pixels.size())) <
      0) {
    return r;
  }
  // Closes the struct, variant and dict entry, innermost first; the outer array is closed last.
  for (int i = 0; i < 3; ++i) {
    if ((r = sd_bus_message_close_container(message)) < 0) return r;
  }
  return sd_bus_message_close_container(message);
}

}  // namespace

DesktopNotice desktopNotice(const NotificationContent& content) {
  DesktopNotice notice;
  notice.body = content.body;
  if (content.communication && content.communication->sender.displayName) {
    notice.summary = *content.communication->sender.displayName;
    if (const auto& image = content.communication->sender.image) {
      notice.image = decodePicture(*image, pictureWidth);
    }
  } else {
    notice.summary = content.title;
  }
  // Also covers a sender whose display name is set but empty.
  if (notice.summary.empty()) notice.summary = applicationName;
  return notice;
}

std::optional<std::string> notifyDesktop(const DesktopNotice& notice) {
  Bus bus;
  int r = sd_bus_open_user(&bus.bus);
  if (r < 0) return failure("no session bus", r);
  Message call;
  r = sd_bus_message_new_method_call(bus.bus, &call.message, kService, kPath, kInterface, "Notify");
  if (r >= 0) {
    // An id of 0 asks for a new notification instead of replacing one.
    r = sd_bus_message_append(call.message, "susss", applicationName, 0u, "",
                              notice.summary.c_str(), notice.body.c_str());
  }
  if (r >= 0) r = sd_bus_message_append_strv(call.message, nullptr);
  if (r >= 0) r = appendHints(call.message, notice);
  // A timeout of -1 leaves the expiry to the notification server.
  if (r >= 0) r = sd_bus_message_append(call.message, "i", -1);
  if (r < 0) return failure("the notice could not be written", r);

  Error error;
  Message reply;
  r = sd_bus_call(bus.bus, call.message, kCallTimeoutMicroseconds, &error.error, &reply.message);
  if (r < 0) {
    return std::string("the desktop's notification service refused the notice: ") +
           (error.error.message != nullptr ? error.error.message : std::strerror(-r));
  }
  return std::nullopt;
}

}  // namespace velto::notice_service
