// WorldSceneState: what the world map page shows with a scene (the lens, the selected thing
// and the search text), as a scene message carries it.
//
// Not the scene message (WorldHostMessage::scene, world_host_message.h).
#ifndef VELTO_CLIENT_WORLD_WORLD_SCENE_STATE_H_
#define VELTO_CLIENT_WORLD_WORLD_SCENE_STATE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

// What the page shows with a scene: the lens, the selected thing and the search text. A
// value; equality member by member.
struct WorldSceneState {
  // The lenses of the world map.
  static constexpr std::array<std::string_view, 4> views{"world", "team", "access", "list"};

  std::string view;
  std::optional<std::string> selected;  // 1 to 300 characters
  std::string query;                    // at most 500 characters

  // Keeps the view as given (precondition "one of World's lenses", reported only), the
  // selection only when it has 1 to 300 characters, and the first 500 characters of the
  // query.
  WorldSceneState(std::string view, std::optional<std::string> selected, std::string query);

  friend bool operator==(const WorldSceneState&, const WorldSceneState&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_SCENE_STATE_H_
