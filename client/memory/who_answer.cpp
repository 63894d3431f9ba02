/*
 * Decodes a who answer from the top down: the candidates first, then the profile and the card,
 * each through its own coding. The profile decoder in turn reads its aliases and mention counts as
 * nested values.
 */
#include "client/memory/who_answer.h"

#include "client/memory/internal/memory_reading.h"

namespace velto {

EntityProfile StoredCoding<EntityProfile>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  EntityProfile profile;
  profile.id = keys.required<std::string>("id");
  profile.entityType = keys.optional<std::string>("entityType");
  profile.name = keys.optional<std::string>("name");
  profile.email = keys.optional<std::string>("email");
  profile.userSummary = keys.optional<std::string>("userSummary");
  profile.aliases = keys.optionalList<EntityProfile::Alias>("aliases", memory_internal::listBound);
  profile.mentionCounts = keys.optional<EntityProfile::Mentions>("mentionCounts");
  return profile;
}

WhoAnswer StoredCoding<WhoAnswer>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  WhoAnswer answer;
  answer.candidates = keys.list<WhoCandidate>("candidates", memory_internal::listBound);
  // Profile and card are independent and either may be absent, but a present one that does not
  // read fails the candidates too.
  answer.profile = keys.optional<EntityProfile>("profile");
  answer.card = keys.optional<CardAnswer>("card");
  return answer;
}

}  // namespace velto
