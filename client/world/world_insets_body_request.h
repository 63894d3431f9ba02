// WorldInsetsBodyRequest: which insets body insetsBody writes, built with designated
// initialisers: `insetsBody({.insets = insets, .sheet = false})`.
//
// Not the insets themselves (world_insets.h).
#ifndef VELTO_CLIENT_WORLD_WORLD_INSETS_BODY_REQUEST_H_
#define VELTO_CLIENT_WORLD_WORLD_INSETS_BODY_REQUEST_H_

#include "client/world/world_insets.h"

namespace velto {

// The arguments of insetsBody, by name; `insets` is required. A plain value.
struct WorldInsetsBodyRequest {
  WorldInsets insets;
  bool sheet = true;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_INSETS_BODY_REQUEST_H_
