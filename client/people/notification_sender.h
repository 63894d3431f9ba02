// NotificationSender: who wrote the message a push notice is about, read leniently from the
// "sender" object of the notice's user info, and where their picture is on the app's own
// server.
//
// Not the picture fetch or the notice update (communication_notice.h).
#ifndef VELTO_CLIENT_PEOPLE_NOTIFICATION_SENDER_H_
#define VELTO_CLIENT_PEOPLE_NOTIFICATION_SENDER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// The sender; equal over all seven fields. A plain value, safe to share between threads.
struct NotificationSender {
  // 1 to 64 characters, no white space or line break anywhere.
  std::string id;
  // Trimmed of white space and line breaks, 1 to 200 characters.
  std::string name;
  bool isPerson = false;
  // 1 to 200 characters, as sent.
  std::optional<std::string> conversationID;
  // Trimmed, 1 to 200 characters.
  std::optional<std::string> conversationTitle;
  bool group = false;
  // A notice picture path; only for a person.
  std::optional<std::string> picturePath;

  // The key of the server origin in the app group's defaults.
  static constexpr std::string_view originKey = "velto.server_origin";
  // The route of every notice picture.
  static constexpr std::string_view picturePrefix = "/api/people/pictures/notify/";
  // The longest "sender" given as JSON text, in UTF-8 bytes.
  static constexpr std::size_t maximumSenderText = 8192;

  // The sender of a notice's user info (a JSON object): its "sender" member, an object or a
  // JSON text of at most 8192 bytes holding one. "id" and "name" must keep their rules, else
  // none; "is_person" and "conversation"."group" are false unless booleans; the
  // conversation's "id" and "title" are none unless they keep theirs; "picture" is kept only
  // when it is a notice picture path and the sender is a person.
  [[nodiscard]] static std::optional<NotificationSender> read(JSONValueRef userInfo);

  // Whether `path` is picturePrefix followed by 1 to 1024 bytes, each an ASCII letter, digit,
  // "-" or "_" (no query, no further slash, no dot).
  [[nodiscard]] static bool isNoticePicturePath(std::string_view path);

  // The picture's URL on the server of `origin`; none without a picture path or when the
  // origin is not one VeltoServer accepts (https, or http on loopback). Postcondition "the
  // picture is on the app's own server" (reported only).
  [[nodiscard]] std::optional<std::string> pictureURL(std::string_view origin) const;

  friend bool operator==(const NotificationSender&, const NotificationSender&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_NOTIFICATION_SENDER_H_
