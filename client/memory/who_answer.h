// The answer of asking who a name means (velto_who): the entities the name may mean, the
// profile memory keeps of the one it settled on (aliases and mention counts), and the card
// when the name means the person's own.
//
// Not the operation that asks. Read strictly with exact camelCase keys: absent or null
// optional keys give absent fields; a value of another JSON kind, a fraction where an
// integer is due, or one unreadable list element fails the whole answer. Texts are kept
// exactly as sent.
#ifndef VELTO_CLIENT_MEMORY_WHO_ANSWER_H_
#define VELTO_CLIENT_MEMORY_WHO_ANSWER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/card_answer.h"

namespace velto {

// One entity the asked name may mean. A value compared field by field; the kinds are the
// server's words.
struct WhoCandidate {
  std::string id;
  std::optional<std::string> kind;
  std::optional<std::string> label;
  std::optional<std::string> email;
  std::optional<bool> isSelf;
  std::optional<std::string> matchKind;

  friend bool operator==(const WhoCandidate&, const WhoCandidate&) = default;
};
VELTO_STORED_FIELDS(WhoCandidate, id, kind, label, email, isSelf, matchKind)

// What memory holds about one entity. A value compared field by field.
struct EntityProfile {
  // Another name the entity goes by.
  struct Alias {
    std::string aliasValue;
    std::optional<std::string> aliasType;
    std::optional<bool> confirmedByUser;
    friend bool operator==(const Alias&, const Alias&) = default;
  };
  // How often memory meets the entity.
  struct Mentions {
    std::optional<std::int64_t> distinctArtifacts;
    std::optional<std::int64_t> authoredObservations;
    friend bool operator==(const Mentions&, const Mentions&) = default;
  };

  std::string id;
  std::optional<std::string> entityType;
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> userSummary;
  // None when the answer has no list; an empty list is a list.
  std::optional<std::vector<Alias>> aliases;
  std::optional<Mentions> mentionCounts;

  friend bool operator==(const EntityProfile&, const EntityProfile&) = default;
};
VELTO_STORED_FIELDS(EntityProfile::Alias, aliasValue, aliasType, confirmedByUser)
VELTO_STORED_FIELDS(EntityProfile::Mentions, distinctArtifacts, authoredObservations)

// Reads a profile with the rules of this file; of "aliases" the first 1,000 are read. Never
// encoded.
template <>
struct StoredCoding<EntityProfile> {
  static EntityProfile decode(const JSONValue& value, StoredPath& path);
};

// The answer of velto_who. A value compared field by field.
struct WhoAnswer {
  // In answer order.
  std::vector<WhoCandidate> candidates;
  std::optional<EntityProfile> profile;
  std::optional<CardAnswer> card;

  friend bool operator==(const WhoAnswer&, const WhoAnswer&) = default;
};

// Reads the answer with the rules of this file; "candidates" is required (null fails) and
// its first 1,000 are read. Never encoded.
template <>
struct StoredCoding<WhoAnswer> {
  static WhoAnswer decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_WHO_ANSWER_H_
