// CommunicationNotice: turns a push notice about a message into a communication notice that
// shows the sender's name and picture: reads the sender, fetches their picture from the app's
// own server within a time budget, builds the send-message intent, donates it and returns the
// content updated from it. Also the app group's name from a bundle, and the server origin the
// host app keeps in the app group's defaults.
//
// Not the service that delivers exactly one content (communication_notification_service.h).
// Nothing here throws to its caller: every trouble ends in a content that can be shown.
#ifndef VELTO_CLIENT_PEOPLE_COMMUNICATION_NOTICE_H_
#define VELTO_CLIENT_PEOPLE_COMMUNICATION_NOTICE_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "client/people/bundle.h"
#include "client/people/notice_platform.h"
#include "client/people/notification_content.h"
#include "client/people/notification_sender.h"

namespace velto {

// Static operations; keeps no state. Every operation is safe from any thread.
struct CommunicationNotice {
  CommunicationNotice() = delete;

  // The largest notice picture accepted: 1 MiB.
  static constexpr std::int64_t maximumPictureBytes = 1'048'576;
  // The longest app group name read from a bundle, in characters.
  static constexpr std::size_t maximumAppGroupLength = 200;
  // The bundle's information key of the app group's name.
  static constexpr std::string_view appGroupKey = "VeltoAppGroup";

  // The app group named by `bundle`: its "VeltoAppGroup" value when it is a text that is
  // not empty, does not begin with "$(" (a build setting left unexpanded) and has at most
  // 200 characters.
  [[nodiscard]] static std::optional<std::string> appGroup(const Bundle& bundle);

  // The content to show for `content`, never failing:
  // - no sender readable from its user info: `content` unchanged;
  // - otherwise the sender's picture is fetched from `origin` within `budget` seconds (none
  //   for a sender that is not a person, no origin, or a failed fetch), and the content
  //   updated from a send-message intent around the sender, after donating it on
  //   `platform`;
  // - the running task cancelled once the picture is fetched: `content` unchanged;
  // - the donation or the update failing: `content` unchanged; a failure of the platform's
  //   own domains is logged as "notice.not_updated <domain> <code>" (the pictures log),
  //   anything else is reported as an unexpected error.
  // Precondition "a budget of up to 30 seconds" (0 < budget <= 30) is reported only; a
  // budget that is not a positive finite number fetches no picture.
  [[nodiscard]] static NotificationContent update(
      const NotificationContent& content, const std::optional<std::string>& origin, double budget,
      NoticePlatform& platform = *NoticePlatform::linuxDesktop());

  // The sender's picture: GET of NotificationSender::pictureURL on `origin`, with no bearer
  // token, Accept image/jpeg, the identity and journey headers, no redirect followed and no
  // cache, within `budget` seconds for the whole exchange. Accepted only as a 200 answer
  // whose Content-Type begins "image/jpeg" (any case) and whose body of 1 to 1 MiB begins
  // FF D8 FF; none otherwise, without a request when there is no URL. A cancellation or a
  // transport failure gives none silently; any other error is reported as unexpected.
  [[nodiscard]] static std::optional<std::string> picture(const NotificationSender& sender,
                                                          const std::optional<std::string>& origin,
                                                          double budget);
};

// The server origin the host app keeps for the extensions in the defaults of the app group
// `suiteName`, under NotificationSender::originKey: the origin of the text stored there when
// VeltoServer accepts it; none otherwise. `folder` is the defaults folder (none: the app
// group's usual folder, AppGroupDefaults::defaultFolder()). Precondition "an app group" (not
// empty) is reported only.
[[nodiscard]] std::optional<std::string> notificationServerOrigin(
    std::string_view suiteName, const std::optional<std::filesystem::path>& folder = std::nullopt);

// Keeps `origin` (none: removes it) for the extensions in the defaults of the app group
// `suiteName` (see notificationServerOrigin). For the host app; the reader checks the text.
// Precondition "an app group" is reported only; a store that cannot be opened or written
// keeps nothing.
void writeNotificationServerOrigin(
    const std::optional<std::string>& origin, std::string_view suiteName,
    const std::optional<std::filesystem::path>& folder = std::nullopt);

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_COMMUNICATION_NOTICE_H_
