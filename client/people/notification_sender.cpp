#include "client/people/notification_sender.h"

#include <utility>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "client/core/velto_server.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestID = 64;
constexpr std::size_t kLongestText = 200;
constexpr std::size_t kLongestPictureHandle = 1024;

bool hasLength(std::string_view text, std::size_t most) {
  const std::size_t count = text::characterCount(text);
  return count >= 1 && count <= most;
}

bool holdsSpaceOrBreak(std::string_view text) {
  for (const char32_t scalar : text::Scalars(text)) {
    if (text::isWhiteSpace(scalar) || text::isNewline(scalar)) return true;
  }
  return false;
}

// A text member trimmed of white space and line breaks, kept when 1 to 200 characters remain.
std::optional<std::string> trimmedText(JSONValueRef value) {
  const auto text = value.string();
  if (!text) return std::nullopt;
  const std::string_view trimmed = text::trimmed(*text);
  if (!hasLength(trimmed, kLongestText)) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> hostOf(std::string_view url) {
  const auto parts = URLParts::split(url);
  return parts ? parts->host : std::nullopt;
}

// Reads `sender` and the rest of its rules from its object.
std::optional<NotificationSender> readObject(JSONValueRef object) {
  const auto id = object["id"].string();
  if (!id || !hasLength(*id, kLongestID) || holdsSpaceOrBreak(*id)) return std::nullopt;
  auto name = trimmedText(object["name"]);
  if (!name) return std::nullopt;

  NotificationSender sender;
  sender.id = std::string(*id);
  sender.name = std::move(*name);
  sender.isPerson = object["is_person"].boolValue().value_or(false);
  const JSONValueRef conversation = object["conversation"];
  if (conversation.object() != nullptr) {
    if (const auto conversationID = conversation["id"].string();
        conversationID && hasLength(*conversationID, kLongestText)) {
      sender.conversationID = std::string(*conversationID);
    }
    sender.conversationTitle = trimmedText(conversation["title"]);
    sender.group = conversation["group"].boolValue().value_or(false);
  }
  if (const auto picture = object["picture"].string();
      picture && NotificationSender::isNoticePicturePath(*picture)) {
    sender.picturePath = std::string(*picture);
  }
  if (!sender.isPerson) sender.picturePath.reset();
  VELTO_POST(!sender.picturePath || sender.isPerson, "a picture only for a person");
  return sender;
}

}  // namespace

std::optional<NotificationSender> NotificationSender::read(JSONValueRef userInfo) {
  const JSONValueRef sender = userInfo["sender"];
  if (sender.object() != nullptr) return readObject(sender);
  const auto text = sender.string();
  if (!text || text->size() > maximumSenderText) return std::nullopt;
  const auto parsed = JSONValue::tryParse(*text);
  if (!parsed || parsed->object() == nullptr) return std::nullopt;
  return readObject(*parsed);
}

bool NotificationSender::isNoticePicturePath(std::string_view path) {
  if (!path.starts_with(picturePrefix)) return false;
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
