// MemorySceneMessage: what one "scene" message to the memory map page carries
// (MemoryHostMessage::scene), built with designated initialisers:
// `MemoryHostMessage::scene({.id = "m1", .map = map, .platform = "macos", ...})`.
//
// Not the message's text (memory_host_message.h) nor the map read (memory_map_read.h).
#ifndef VELTO_CLIENT_MEMORY_MEMORY_SCENE_MESSAGE_H_
#define VELTO_CLIENT_MEMORY_MEMORY_SCENE_MESSAGE_H_

#include <optional>
#include <string>

namespace velto {

// One map to draw. Every member is required but the selection (written as null when none).
// A plain value; copying copies the map, so move it in where you can.
struct MemorySceneMessage {
  // The message's id, 1 to 64 characters.
  std::string id;
  // The map object (a MemoryMapRead's map), as it came.
  std::string map;
  std::optional<std::string> selected = std::nullopt;
  // The host: one of WorldHostMessage::platforms, the app's version and its locale.
  std::string platform;
  std::string appVersion;
  std::string locale;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_SCENE_MESSAGE_H_
