// WorldFocusError: what one "focus.error" message to the world map page says
// (WorldHostMessage::focusError), built with designated initialisers:
// `focusError({.id = "m1", .requestId = "r1", .code = "conflict", .words = w, .retryable = true})`.
//
// Not the message's text (world_host_message.h).
#ifndef VELTO_CLIENT_WORLD_WORLD_FOCUS_ERROR_H_
#define VELTO_CLIENT_WORLD_WORLD_FOCUS_ERROR_H_

#include <string>

namespace velto {

// One failed focus request. Every member is required. A plain value.
struct WorldFocusError {
  std::string id;
  std::string requestId;
  std::string code;
  std::string words;
  bool retryable;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_FOCUS_ERROR_H_
