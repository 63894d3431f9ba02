/*
 * Builds, checks, stores and hashes mentions of the person's own Velto, another person or an
 * agent. The three named factories all go through make, which holds the rules as preconditions and
 * lowercases the agent id. Decoding tests stored fields with isValid first, then also ends in
 * make, so a decoded mention has the same normal form as a built one.
 */
#include "client/conversations/chat_mention.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

bool isUUID(const std::optional<std::string>& text) { return text && isUUIDString(*text); }

// Each id is present exactly when its kind needs it: a person has a user id and no agent id, an
// agent the reverse, and ownVelto neither.
bool fitsKind(ChatMention::Kind kind, const std::optional<std::string>& userID,
              const std::optional<std::string>& agentID) {
  return userID.has_value() == (kind == ChatMention::Kind::person) &&
         agentID.has_value() == (kind == ChatMention::Kind::agent);
}

bool isUserID(const std::optional<std::string>& userID) {
  return !userID || reading::hasCharacters(*userID, 1, ChatMention::maximumUserID);
}

void mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Presence is mixed in before the text, so an absent id and an empty one feed different values
// into the hash.
void mix(std::size_t& seed, const std::optional<std::string>& text) {
  mix(seed, text.has_value() ? 1 : 0);
  if (text) mix(seed, std::hash<std::string>{}(*text));
}

}  // namespace

ChatMention ChatMention::make(Kind kind, std::optional<std::string> userID,
                              std::optional<std::string> agentID,
                              std::optional<std::string> deviceID) {
  VELTO_PRE(!deviceID || isUUID(deviceID), "a machine is an exact device UUID");
  // The agent check runs only if the user check held, so a mention wrong in both fails one check,
  // not two.
  if (VELTO_PRE(userID.has_value() == (kind == Kind::person), "the fields the kind takes")) {
    VELTO_PRE(agentID.has_value() == (kind == Kind::agent), "the fields the kind takes");
  }
  VELTO_PRE(isUserID(userID), "a person by their user id");
  VELTO_PRE(!agentID || isUUID(agentID), "an agent by Core's id");
  // Agent ids that differ only in case become the same text, and so hash alike. The device id
  // keeps its case.
  if (agentID) agentID = text::lowercased(*agentID);
  return ChatMention{kind, std::move(userID), std::move(agentID), std::move(deviceID)};
}

ChatMention ChatMention::ownVelto(std::optional<std::string> deviceID) {
  return make(Kind::ownVelto, std::nullopt, std::nullopt, std::move(deviceID));
}

ChatMention ChatMention::person(std::string userID) {
  return make(Kind::person, std::move(userID), std::nullopt, std::nullopt);
}

ChatMention ChatMention::agent(std::string agentID, std::optional<std::string> deviceID) {
  return make(Kind::agent, std::nullopt, std::move(agentID), std::move(deviceID));
}

// Applies the rules of make as a plain answer, for fields that may not fit.
bool ChatMention::isValid() const {
  return fitsKind(kind, userId, agentId) && isUserID(userId) && (!agentId || isUUID(agentId)) &&
         (!deviceId || isUUID(deviceId));
}

JSONValue StoredCoding<ChatMention>::encode(const ChatMention& mention) {
  return stored_form_internal::encodeRecord(mention,
                                            veltoStoredFields(std::type_identity<ChatMention>{}));
}

ChatMention StoredCoding<ChatMention>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  const auto kind = keys.required<ChatMention::Kind>("kind");
  auto userID = keys.optional<std::string>("userId");
  auto agentID = keys.optional<std::string>("agentId");
  auto deviceID = keys.optional<std::string>("deviceId");
  // Built directly from copies, not through make, because stored fields may break its
  // preconditions; misfits are reported as corrupted data under "kind". The originals stay intact
  // for the move below.
  const ChatMention decoded{kind, userID, agentID, deviceID};
  if (!decoded.isValid()) keys.corrupted("kind", std::string(doNotFit));
  return ChatMention::make(kind, std::move(userID), std::move(agentID), std::move(deviceID));
}

}  // namespace velto

std::size_t std::hash<velto::ChatMention>::operator()(
    const velto::ChatMention& mention) const noexcept {
  // The kind starts the seed and the ids follow in a fixed order, since mixing depends on order.
  std::size_t seed = static_cast<std::size_t>(mention.kind);
  velto::mix(seed, mention.userId);
  velto::mix(seed, mention.agentId);
  velto::mix(seed, mention.deviceId);
  return seed;
}
