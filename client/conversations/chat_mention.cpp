#include "client/conversations/chat_mention.h"

#include <functional>
#include <utility>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::size_t kMaximumUserID = 40;

std::optional<std::string> lowered(std::optional<std::string> id) {
  if (id) *id = text::lowercased(*id);
  return id;
}

bool isUserID(const std::string& id) {
  const std::size_t count = text::characterCount(id);
  return count >= 1 && count <= kMaximumUserID;
}

// The five rules a mention must pass to be sent.
bool fitsKind(ChatMention::Kind kind, const std::optional<std::string>& userId,
              const std::optional<std::string>& agentId,
              const std::optional<std::string>& deviceId) {
  return userId.has_value() == (kind == ChatMention::Kind::person) &&
         agentId.has_value() == (kind == ChatMention::Kind::agent) &&
         (!userId || isUserID(*userId)) && (!agentId || isUUIDString(*agentId)) &&
         (!deviceId || isUUIDString(*deviceId));
}

}  // namespace

ChatMention::ChatMention(Kind kind, std::optional<std::string> userId,
                         std::optional<std::string> agentId, std::optional<std::string> deviceId)
    : kind(kind), userId(std::move(userId)), agentId(std::move(agentId)),
      deviceId(std::move(deviceId)) {
  (void)VELTO_PRE(!this->deviceId || isUUIDString(*this->deviceId),
                  "a machine is an exact device UUID");
  const bool userFits = this->userId.has_value() == (kind == Kind::person);
  (void)VELTO_PRE(userFits && this->agentId.has_value() == (kind == Kind::agent),
                  "the fields the kind takes");
  (void)VELTO_PRE(!this->userId || isUserID(*this->userId), "a person by their user id");
  (void)VELTO_PRE(!this->agentId || isUUIDString(*this->agentId), "an agent by Core's id");
  this->agentId = lowered(std::move(this->agentId));
}

ChatMention ChatMention::ownVelto(std::optional<std::string> deviceID) {
  return ChatMention(Kind::ownVelto, std::nullopt, std::nullopt, std::move(deviceID));
}

ChatMention ChatMention::person(std::string userID) {
  return ChatMention(Kind::person, std::move(userID), std::nullopt, std::nullopt);
}

ChatMention ChatMention::agent(std::string agentID, std::optional<std::string> deviceID) {
  return ChatMention(Kind::agent, std::nullopt, std::move(agentID), std::move(deviceID));
}

bool ChatMention::isValid() const {
  return fitsKind(kind, userId, agentId, deviceId);
}

JSONValue StoredCoding<ChatMention>::encode(const ChatMention& mention) {
  JSONValue::Object object{{"kind", JSONValue(rawValue(mention.kind))}};
  if (mention.userId) object.insertOrAssign("userId", JSONValue(*mention.userId));
  if (mention.agentId) object.insertOrAssign("agentId", JSONValue(*mention.agentId));
  if (mention.deviceId) object.insertOrAssign("deviceId", JSONValue(*mention.deviceId));
  return JSONValue(std::move(object));
}

ChatMention StoredCoding<ChatMention>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  const auto kind = keys.required<ChatMention::Kind>("kind");
  auto userId = keys.optional<std::string>("userId");
  auto agentId = keys.optional<std::string>("agentId");
  auto deviceId = keys.optional<std::string>("deviceId");
  // Checked before the mention is made, so the constructor's reports hold.
  if (!fitsKind(kind, userId, agentId, deviceId)) keys.corrupted("kind", "a mention's fields do not fit its kind");
  return ChatMention(kind, std::move(userId), std::move(agentId), std::move(deviceId));
}

}  // namespace velto

std::size_t std::hash<velto::ChatMention>::operator()(
    const velto::ChatMention& mention) const noexcept {
  std::size_t seed = static_cast<std::size_t>(mention.kind);
  for (const auto* field : {&mention.userId, &mention.agentId, &mention.deviceId}) {
    seed ^= (field->has_value() ? std::hash<std::string>{}(**field) : 0x51) +
            0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
  return seed;
}
