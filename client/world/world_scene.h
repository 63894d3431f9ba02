// WorldScene: the server's structured description of the person's situation, drawn as a map
// (contexts, the items that stand in them, the links between items, their evidence and a
// note of coverage), with its stored form and the one rule set that admits a scene coming
// from the server.
//
// Not the reads that fetch a scene (world_api.h) and not the drawable edition
// (world_edition_head.h). Lengths count characters as a person sees them; nothing is trimmed.
#ifndef VELTO_CLIENT_WORLD_WORLD_SCENE_H_
#define VELTO_CLIENT_WORLD_WORLD_SCENE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/stored_form.h"

namespace velto {

// One piece of evidence: a handle ("a/..." or "o/...") and an optional range.
struct WorldEvidence {
  std::string handle;
  std::optional<std::int64_t> start;
  std::optional<std::int64_t> end;

  friend bool operator==(const WorldEvidence&, const WorldEvidence&) = default;
};

// One context of the map; identified by `id`.
struct WorldContext {
  std::string id;
  std::string title;
  std::string summary;
  std::string provenance;
  std::vector<WorldEvidence> evidence;

  friend bool operator==(const WorldContext&, const WorldContext&) = default;
};

// One thing on the map; identified by `id`.
struct WorldItem {
  std::string id;
  std::string role;
  std::string title;
  std::string summary;
  std::string context;
  std::string provenance;
  std::string qualification;
  std::optional<std::string> priority;
  std::optional<std::string> horizon;
  std::vector<WorldEvidence> evidence;
  std::optional<std::string> href;
  std::optional<std::string> state;

  friend bool operator==(const WorldItem&, const WorldItem&) = default;
};

// A link from one item to another; identified by `id`.
struct WorldConnection {
  std::string id;
  std::string from;
  std::string to;
  std::string label;
  std::string provenance;
  std::string qualification;
  std::vector<WorldEvidence> evidence;

  friend bool operator==(const WorldConnection&, const WorldConnection&) = default;
};

// A scene of the world map. A plain value: copies are independent; safe to pass between
// threads.
struct WorldScene {
  // Whose scene this is: "private" (the person's own world, no id) or "space" (a shared
  // space, with its id), and the scope's display name.
  struct Scope {
    std::string kind;
    std::optional<std::string> id;
    std::string label;

    friend bool operator==(const Scope&, const Scope&) = default;
  };

  // How much of the person's material the scene covers.
  struct Coverage {
    std::vector<std::string> acquired;
    std::vector<std::string> interpreted;
    std::vector<std::string> gaps;
    std::int64_t mapped = 0;
    std::int64_t displayed = 0;
    std::int64_t remaining = 0;

    friend bool operator==(const Coverage&, const Coverage&) = default;
  };

  // The item roles and provenance words a scene may use, compared exactly.
  static constexpr std::string_view roles[] = {"subject",  "person",       "agent",
                                                "artifact", "conversation", "decision",
                                                "intention", "cap",         "space"};
  static constexpr std::string_view provenances[] = {"stated", "recorded", "suggested"};
  // The most contexts, items and links a scene holds, evidence entries per item or link, and
  // coverage lines.
  static constexpr std::int64_t maxContexts = 24;
  static constexpr std::int64_t maxItems = 200;
  static constexpr std::int64_t maxLinks = 400;
  static constexpr std::int64_t maxEvidence = 64;
  static constexpr std::int64_t maxCoverageLines = 100;

  std::int64_t schemaVersion = 0;
  Scope scope;
  std::string revision;
  std::string observedAt;
  std::string expiresAt;
  std::string status;
  std::string summary;
  std::vector<WorldContext> contexts;
  std::vector<WorldItem> items;
  std::vector<WorldConnection> links;
  Coverage coverage;

  // This scene, when every rule of a scene holds (schema 1, scope, a 64-character revision,
  // the list bounds, unique ids, Core timestamps, coverage that adds up, and the rules of
  // each context, item, link and evidence, checked in that order). An item's href must be
  // a path on the app's own site (isSitePath: one leading "/", no control character) with
  // no backslash and at most 1,000 characters.
  // Throws VeltoError unreadable naming "velto_world_read" at the first broken rule, and
  // UnexpectedFailure when the postcondition "admitted unique World identities" fails.
  [[nodiscard]] const WorldScene& validated() const&;
  const WorldScene& validated() const&& = delete;  // would dangle

  friend bool operator==(const WorldScene&, const WorldScene&) = default;
};

// Stored forms, keys as the field names; an optional that is none is left out. Decoding
// reads a bounded list only to one element past its bound, so a list that is too long is
// still seen as too long by validated() and the elements past it are never decoded. A
// context's evidence has no bound and no rule: it is read whole.
VELTO_STORED_FIELDS(WorldEvidence, handle, start, end)
VELTO_STORED_FIELDS(WorldScene::Scope, kind, id, label)

template <>
struct StoredCoding<WorldContext> {
  static JSONValue encode(const WorldContext& value);
  static WorldContext decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WorldItem> {
  static JSONValue encode(const WorldItem& value);
  static WorldItem decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WorldConnection> {
  static JSONValue encode(const WorldConnection& value);
  static WorldConnection decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WorldScene::Coverage> {
  static JSONValue encode(const WorldScene::Coverage& value);
  static WorldScene::Coverage decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WorldScene> {
  static JSONValue encode(const WorldScene& value);
  static WorldScene decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_SCENE_H_
