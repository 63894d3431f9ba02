// WorldEditionHead: the head of one drawable edition of the person's private world map (its
// schema, revision and freshness lease, time zone, layers and the labelled things on the
// map), the lease record it shares with the unchanged answer (WorldLease), the rules that
// admit both, and the lookups from map ids to labels, accounts, people and conversations.
//
// Not the edition's drawable bytes (handed on unread by the world reads, world_api.h).
// Lengths count characters as a person sees them.
#ifndef VELTO_CLIENT_WORLD_WORLD_EDITION_HEAD_H_
#define VELTO_CLIENT_WORLD_WORLD_EDITION_HEAD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/stored_form.h"
#include "client/world/space_bridges.h"
#include "client/world/world_lenient.h"

namespace velto {

// An edition revision with its observation and expiry. A value; equality member by member.
struct WorldLease {
  std::string revision;
  std::string observedAt;
  std::string expiresAt;

  // Whether the revision is a revision (WorldID::hex64), both times are Core timestamps
  // (VeltoInstant::parse, which drops fractions) and the expiry is later than the
  // observation by at most 30.001 seconds.
  [[nodiscard]] bool admitted() const;

  friend bool operator==(const WorldLease&, const WorldLease&) = default;
};

VELTO_STORED_FIELDS(WorldLease, revision, observedAt, expiresAt)

// The head of an edition. Read only (never encoded). A plain value: copies are independent.
struct WorldEditionHead {
  struct Memory {
    std::string status;  // "ok" or "unavailable"
  };
  struct Changes {
    std::string since;  // the Core timestamp the changes layer counts from
  };
  struct Capital {
    std::optional<std::string> label;
  };
  struct Place {
    std::string id;
    std::string kind;
    std::optional<std::string> label;
    std::optional<std::string> href;
    std::optional<WorldLenient<SpaceBridges>> bridges;

    // The bridges' value: none when the member is absent or did not decode.
    [[nodiscard]] std::optional<SpaceBridges> spaceBridges() const {
      return bridges ? bridges->value : std::nullopt;
    }
  };
  struct Agent {
    std::string id;
    std::string label;
    std::optional<std::string> href;
  };
  struct Machine {
    std::string id;
    std::string label;
  };
  struct Person {
    std::string id;                     // the person's place id
    std::optional<std::string> userId;  // the person's account id
    std::optional<std::string> label;
    std::optional<std::string> href;
  };
  // One row of the coast list of people; its map id is "coast:" and the key.
  struct CoastRow {
    std::string key;
    std::string label;
  };
  struct People {
    std::vector<Person> direct;
    std::vector<CoastRow> coast;
  };
  struct Wait {
    std::string id;
    std::string type;
    std::optional<std::string> conversationId;
  };
  struct Waits {
    std::vector<Wait> records;
  };

  // The schema an admitted head names, and the bounds of its lists.
  static constexpr std::string_view schemaName = "velto.world.edition/1";
  static constexpr std::int64_t maxPlaces = 300;
  static constexpr std::int64_t maxAgents = 200;
  static constexpr std::int64_t maxMachines = 100;
  static constexpr std::int64_t maxDirectPeople = 1000;
  static constexpr std::int64_t maxCoastRows = 40;
  static constexpr std::int64_t maxWaits = 200;

  std::string schema;
  std::string revision;
  std::string observedAt;
  std::string expiresAt;
  std::string tz;
  Memory memory;
  Changes changes;
  Capital capital;
  std::vector<Place> places;
  std::vector<Agent> agents;
  std::vector<Machine> machines;
  std::optional<People> people;
  Waits waits;

  // The head's revision, observation and expiry.
  [[nodiscard]] WorldLease lease() const { return {revision, observedAt, expiresAt}; }

  // Whether the head may be drawn: the schema, an admitted lease, a time zone of 1 to 64
  // characters, changes since a Core timestamp, a memory status of "ok" or "unavailable",
  // the list bounds, every shown label (places, agents, machines, direct people, coast
  // rows) 1 to 160 characters, and a capital label of at most 160.
  [[nodiscard]] bool admitted() const;

  // The label of a map id: "capital" first, then places, agents, machines, direct people (by
  // place id or account id) and coast rows ("coast:" and the key); none when nothing
  // matches or the match has no label.
  [[nodiscard]] std::optional<std::string> label(std::string_view id) const;
  // The account id of the first direct person with place id `id`, when it is an account id
  // (WorldID::user). Postcondition "an account id".
  [[nodiscard]] std::optional<std::string> account(std::string_view id) const;
  // The place id of the first direct person with account id `id`, when it is a person place
  // id (WorldID::person). Postcondition "a memory person's id".
  [[nodiscard]] std::optional<std::string> person(std::string_view id) const;
  // The conversation id of the first wait with id `id`, when it is a conversation id
  // (WorldID::conversation). Postcondition "a conversation id".
  [[nodiscard]] std::optional<std::string> conversation(std::string_view id) const;
};

VELTO_STORED_FIELDS(WorldEditionHead::Memory, status)
VELTO_STORED_FIELDS(WorldEditionHead::Changes, since)
VELTO_STORED_FIELDS(WorldEditionHead::Capital, label)
VELTO_STORED_FIELDS(WorldEditionHead::Machine, id, label)
VELTO_STORED_FIELDS(WorldEditionHead::CoastRow, key, label)
VELTO_STORED_FIELDS(WorldEditionHead::Wait, id, type, conversationId)

// Decoding of the records that carry links: an href that is not a path on the app's own site
// (isSitePath: one leading "/", not "//" or "/\", no control character) is left out. Lists
// are read to one past their bound, so admitted() still sees a list that is too long.
template <>
struct StoredCoding<WorldEditionHead::Place> {
  static WorldEditionHead::Place decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WorldEditionHead::Agent> {
  static WorldEditionHead::Agent decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WorldEditionHead::Person> {
  static WorldEditionHead::Person decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WorldEditionHead::People> {
  static WorldEditionHead::People decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WorldEditionHead::Waits> {
  static WorldEditionHead::Waits decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WorldEditionHead> {
  static WorldEditionHead decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_EDITION_HEAD_H_
