/*
 * Parses the sender out of a notice's user info and builds the URL of their picture. read() finds
 * the sender object, directly or inside JSON text, and readObject() checks it: a bad id or name
 * rejects the whole sender, while a bad optional member is just left out. pictureURL() later joins
 * the checked path to the server's origin.
 */
#include "client/people/notification_sender.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/url_parts.h"
#include "client/core/velto_server.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestID = 64;
constexpr std::size_t kLongestText = 200;
constexpr std::size_t kLongestPictureHandle = 1024;

std::optional<std::string> hostOf(std::string_view url) {
  const auto parts = URLParts::split(url);
  return parts ? parts->host : std::nullopt;
}

// Reads `sender` and the rest of its rules from its object.
std::optional<NotificationSender> readObject(JSONValueRef object) {
  auto id = reading::stringOfLength(object["id"], 1, kLongestID);
  if (!id || reading::holdsWhiteSpace(*id)) return std::nullopt;
  auto name = reading::trimmedText(object["name"], kLongestText);
  if (!name) return std::nullopt;

  NotificationSender sender;
  sender.id = std::move(*id);
  sender.name = std::move(*name);
  sender.isPerson = reading::flag(object["is_person"]);
  const JSONValueRef conversation = object["conversation"];
  if (conversation.object() != nullptr) {
    sender.conversationID = reading::stringOfLength(conversation["id"], 1, kLongestText);
    sender.conversationTitle = reading::trimmedText(conversation["title"], kLongestText);
    sender.group = reading::flag(conversation["group"]);
  }
  // The view points into the JSON value, so the path is copied; a value parsed from text in read()
  // is gone once that returns.
  if (const auto picture = object["picture"].string();
      picture && NotificationSender::isNoticePicturePath(*picture)) {
    sender.picturePath = std::string(*picture);
  }
  // Applied last, so a valid path sent for a sender that is not a person is still dropped.
  if (!sender.isPerson) sender.picturePath.reset();
  VELTO_POST(!sender.picturePath || sender.isPerson, "a picture only for a person");
  return sender;
}

}  // namespace

std::optional<NotificationSender> NotificationSender::read(JSONValueRef userInfo) {
  const JSONValueRef sender = userInfo["sender"];
  if (sender.object() != nullptr) return readObject(sender);
  const auto text = sender.string();
  // Size is checked before parsing, which bounds the work: 8193 bytes are refused unparsed, 8192
  // still go through.
  if (!text || text->size() > maximumSenderText) return std::nullopt;
  const auto parsed = JSONValue::tryParse(*text);
  // Only one level of text is opened; JSON text that holds another string is refused.
  if (!parsed || parsed->object() == nullptr) return std::nullopt;
  return readObject(*parsed);
}

bool NotificationSender::isNoticePicturePath(std::string_view path) {
  if (!path.starts_with(picturePrefix)) return false;
  // With the prefix removed, "ab_1" passes as a handle while "a/b" and "a?x=1" fail, so a path
  // cannot leave the picture route.
  const std::string_view handle = path.substr(picturePrefix.size());
  return !handle.empty() && handle.size() <= kLongestPictureHandle &&
         !containsNonIDCharacter(handle);
}

std::optional<std::string> NotificationSender::pictureURL(std::string_view origin) const {
  if (!picturePath) return std::nullopt;
  const auto server = VeltoServer::make(origin);
  if (!server) return std::nullopt;
  std::string url = server->url(*picturePath);
  VELTO_POST(hostOf(url) == hostOf(server->origin()), "the picture is on the app's own server");
  return url;
}

}  // namespace velto
