// WorldSceneMessage: what one "scene" message to the world map page carries
// (WorldHostMessage::scene), built with designated initialisers:
// `WorldHostMessage::scene({.id = "m1", .edition = e, .text = t, .state = s, .platform = "macos", ...})`.
//
// Not the message's text, nor the scene the server answered (world_scene.h).
#ifndef VELTO_CLIENT_WORLD_WORLD_SCENE_MESSAGE_H_
#define VELTO_CLIENT_WORLD_WORLD_SCENE_MESSAGE_H_

#include <optional>
#include <string>

#include "client/world/world_scene_state.h"

namespace velto {

// One scene to draw. Every member is required but `land` (written as null when none). A
// plain value; copying copies the documents, so move them in where you can.
struct WorldSceneMessage {
  // The message's id, 1 to 64 characters.
  std::string id;
  // The edition, text and land documents of a drawn edition, as they came.
  std::string edition;
  std::string text;
  std::optional<std::string> land = std::nullopt;
  WorldSceneState state;
  // The host: one of WorldHostMessage::platforms, the app's version and its locale.
  std::string platform;
  std::string appVersion;
  std::string locale;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_SCENE_MESSAGE_H_
