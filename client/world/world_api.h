// WorldAPI: the area of the person's world map on the Core server: the scene of the
// person's world or of one shared space, the map with its drawable edition, a focus of the
// map, and the report of what the page drew.
//
// Not the area's records (world_map_read.h, world_scene.h, world_edition_head.h) and not the
// page bridge (world_page_message.h, world_host_message.h).
#ifndef VELTO_CLIENT_WORLD_WORLD_API_H_
#define VELTO_CLIENT_WORLD_WORLD_API_H_

#include <optional>
#include <string>

#include "client/core/tool_client.h"
#include "client/world/world_map_read.h"
#include "client/world/world_page_message.h"

namespace velto {

// The area of the person's world map: made from a tool client (`WorldAPI{tools}`), or handed
// out by VeltoAPI::world(). A value, cheap to copy (copies share the token provider, the HTTP
// client and the org scope); safe to share between threads. Every read calls
// velto_world_read (the seen report velto_world_seen) with a timeout of 30 seconds and fails
// with the VeltoError of the tool call; an answer that breaks a rule is VeltoError unreadable
// naming the tool; a broken precondition is UnexpectedFailure before anything is sent.
struct WorldAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The admitted scene of the person's world, or of the space `spaceId` (sent unchanged).
  // The scene's scope must be the one asked for: "private" without an id, or "space" with
  // that id.
  [[nodiscard]] WorldScene read(const std::optional<std::string>& spaceId = std::nullopt) const;

  // The private scene with the map: a drawable edition when the answer holds an admitted one
  // (its head, text layers, at most 1,500,000 bytes of edition), else the unchanged lease when
  // the answer has no edition and its admitted lease names `known`, else no map. Reads at
  // most 6,000,000 bytes. Preconditions: "an IANA zone" (`tz` 1 to 64 characters), "a
  // revision the map holds" (`known` none or a revision), "the since layer's instant"
  // (`since` none or a Core timestamp).
  [[nodiscard]] WorldMapRead readMap(const std::optional<std::string>& known,
                                     const std::optional<std::string>& since,
                                     const std::string& tz) const;

  // The focus of `subject`: its kind, label, document (at most 1,000,000 bytes) and about
  // text. Reads at most 2,000,000 bytes. Preconditions: "a focus subject"
  // (WorldID::subject), "a cursor from a focus page" (none or 1 to 400 characters), "an IANA
  // zone".
  [[nodiscard]] WorldFocusRead focus(const std::string& subject,
                                     const std::optional<std::string>& cursor,
                                     const std::string& tz) const;

  // Reports the revision the page drew and where it placed things; the server's receipt.
  // Preconditions: "the revision the page drew" (a revision), "at most the positions a map
  // holds" (at most 301 places).
  [[nodiscard]] WorldSeen seen(const std::string& revision,
                               const std::optional<WorldPositions>& positions) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_API_H_
