// The records of the world reads: the answers of velto_world_read and velto_world_seen as
// they are decoded, and what the reads return (the map with its drawable edition or an
// unchanged lease, a focus, a receipt for what the page drew).
//
// Not the reads themselves (WorldAPI in world_api.h, world_api.cpp).
#ifndef VELTO_CLIENT_WORLD_WORLD_MAP_READ_H_
#define VELTO_CLIENT_WORLD_WORLD_MAP_READ_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/core/stored_form.h"
#include "client/world/burst_row.h"
#include "client/world/world_edition_head.h"
#include "client/world/world_lenient.h"
#include "client/world/world_scene.h"

namespace velto {

// The three text layers of an edition.
struct WorldTextHead {
  std::string changes;
  std::string waits;
  std::string week;

  // Whether each layer has 1 to 64,000 characters.
  [[nodiscard]] bool admitted() const;
};

VELTO_STORED_FIELDS(WorldTextHead, changes, waits, week)

// The answer of a map read as decoded: a scene that must decode, and three members that may
// fail to decode without failing the answer.
struct WorldMapAnswer {
  WorldScene scene;
  std::optional<WorldLenient<WorldEditionHead>> edition;
  std::optional<WorldLenient<WorldLease>> editionUnchanged;
  std::optional<WorldLenient<WorldTextHead>> text;
};

VELTO_STORED_FIELDS(WorldMapAnswer, scene, edition, editionUnchanged, text)

// The answer of a focus read as decoded; strict: a "text" without "about" fails it.
struct WorldFocusAnswer {
  struct Head {
    std::string schema;
    std::string subject;
    std::string kind;
    std::optional<std::string> label;
  };
  struct About {
    std::string about;
  };
  Head focus;
  std::optional<About> text;
};

VELTO_STORED_FIELDS(WorldFocusAnswer::Head, schema, subject, kind, label)
VELTO_STORED_FIELDS(WorldFocusAnswer::About, about)
VELTO_STORED_FIELDS(WorldFocusAnswer, focus, text)

// The server's receipt for a seen report.
struct WorldSeen {
  std::string seenAt;
  bool stored = false;
  std::int64_t positionsStored = 0;
  std::int64_t positionsDropped = 0;

  friend bool operator==(const WorldSeen&, const WorldSeen&) = default;
};

VELTO_STORED_FIELDS(WorldSeen, seenAt, stored, positionsStored, positionsDropped)

// One drawable edition: its head and the answer's "edition", "text" and "land" objects
// written back as compact JSON text (slashes not escaped).
struct WorldEdition {
  WorldEditionHead head;
  std::string edition;
  std::string text;
  std::optional<std::string> land;
};

// What a map read gives: the admitted private scene and, when the answer held one, the map:
// a drawable edition, or the lease saying the edition the caller holds is unchanged.
struct WorldMapRead {
  using Map = std::variant<WorldEdition, WorldLease>;

  WorldScene scene;
  std::optional<Map> map;
};

// What a focus read gives: the subject asked for, its kind and label, the answer's "focus"
// object written back as compact JSON text, and the about text.
struct WorldFocusRead {
  std::string subject;
  std::string kind;
  std::optional<std::string> label;
  std::string focus;
  std::optional<std::string> about;

  // The burst rows of a space's focus: the first 200 of the document's "bursts"."rows" that
  // BurstRow::read takes, the first of each key; empty for a focus of another kind, a
  // document that does not parse, or no rows. Postcondition "a bounded list". Never throws.
  [[nodiscard]] std::vector<BurstRow> bursts() const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_MAP_READ_H_
