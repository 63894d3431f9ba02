// WorkingSceneMessage: what one "scene" message to the Work board's page carries
// (WorkingHostMessage::scene), built with designated initialisers:
// `WorkingHostMessage::scene({.id = "m1", .activity = a, .view = WorkingView::diary, ...})`.
//
// Not the message's text (working_host_message.h) nor the activity read (working_activity_api.h).
#ifndef VELTO_CLIENT_WORLD_WORKING_SCENE_MESSAGE_H_
#define VELTO_CLIENT_WORLD_WORKING_SCENE_MESSAGE_H_

#include <optional>
#include <string>

#include "client/world/working_view.h"

namespace velto {

// One activity to draw with the board's state. Every member is required but the space, the
// selected item and the zoom level (each written as null when none). A plain value; copying
// copies the activity, so move it in where you can.
struct WorkingSceneMessage {
  // The message's id, 1 to 64 characters.
  std::string id;
  // The activity object (a WorkingActivityRead's activity), as it came.
  std::string activity;
  // The board's state: the drawn view, the span, the space, the selected item and the zoom
  // level.
  WorkingView view;
  std::string span;
  std::optional<std::string> space = std::nullopt;
  std::optional<std::string> selected = std::nullopt;
  std::optional<std::string> zoom = std::nullopt;
  // The host: one of WorldHostMessage::platforms, the app's version and its locale.
  std::string platform;
  std::string appVersion;
  std::string locale;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORKING_SCENE_MESSAGE_H_
