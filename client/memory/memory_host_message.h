// MemoryHostMessage: the builders of the host's messages to the web page that draws the
// memory map: the map to draw, the decision details the page asked for, a withheld map, a
// selection, a step back, the appearance and the insets.
//
// Not the page's messages (memory_page_message.h). Every text is written member by member in
// a fixed order without white space, so the same inputs give the same bytes. The map and the
// details go in as they are, with "/", U+2028 and U+2029 unescaped inside their strings: the
// host hands each text to its page as data (a posted message), never spliced into script or
// HTML. A builder whose rule breaks reports it and still builds the text.
#ifndef VELTO_CLIENT_MEMORY_MEMORY_HOST_MESSAGE_H_
#define VELTO_CLIENT_MEMORY_MEMORY_HOST_MESSAGE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "client/memory/memory_scene_message.h"
#include "client/world/world_host_message.h"
#include "client/world/world_insets.h"
#include "client/world/world_theme.h"

namespace velto {

// The builders, whose bridge key is "veltoMemory". Stateless and thread-safe. Each takes the
// message's id (1 to 64 characters) first.
struct MemoryHostMessage {
  // "scene" of the message `id`: the map object (a MemoryMapRead's map) as it is, the
  // selection (or null) and the host (platform, app version cut to 40 characters, locale cut
  // to 35). Every member is required but the selection. None when the map is not UTF-8 or not
  // one JSON object, or the message would pass 4,000,000 bytes. Preconditions: "a host
  // platform the contract names" (ios, macos, android, web), "a selection the map draws"
  // (none or a MemoryMapID::selection).
  [[nodiscard]] static std::optional<std::string> scene(const MemorySceneMessage& message);
  // "decisions": the request (scope and revision) and the details as they are, or null when
  // there are none or they are not UTF-8 or not one JSON value. Precondition "a scope at a map
  // revision"; postcondition "details within the bridge bound" (at most 4,000,000 bytes),
  // reported only.
  [[nodiscard]] static std::string decisions(std::string_view id, std::string_view scope,
                                             std::string_view revision,
                                             const std::optional<std::string>& details);
  // "scene.withheld": the reason and the words cut to 2,000 characters. Precondition
  // "withheld says why" (words are left; white space counts).
  [[nodiscard]] static std::string withheld(std::string_view id, WorldHostMessage::Withheld reason,
                                            std::string_view words);
  // "select": the subject, or null. Precondition "a selection the page can name".
  [[nodiscard]] static std::string select(std::string_view id,
                                          const std::optional<std::string>& subject);
  // "back", with an empty body.
  [[nodiscard]] static std::string back(std::string_view id);
  // "theme": scheme, contrast, reduced motion and the text scale to two decimals.
  [[nodiscard]] static std::string theme(std::string_view id, const WorldTheme& theme);
  // "insets": top, right, bottom, left and sheet.
  [[nodiscard]] static std::string insets(std::string_view id, const WorldInsets& insets);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_HOST_MESSAGE_H_
