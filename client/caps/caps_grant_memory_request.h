// CapsGrantMemoryRequest: what CapsAPI::grantMemory shares and with whom, built with
// designated initialisers:
// `caps.grantMemory({.sources = {"mail"}, .to = target, .label = "Trip", .lasts = span})`.
//
// Not the answer (MemoryGranted in client/access/memory_grant.h).
#ifndef VELTO_CLIENT_CAPS_CAPS_GRANT_MEMORY_REQUEST_H_
#define VELTO_CLIENT_CAPS_CAPS_GRANT_MEMORY_REQUEST_H_

#include <string>
#include <vector>

#include "client/access/memory_grant.h"

namespace velto {

// One grant of memory. `to`, `label` and `lasts` are required, and sources or handles name
// what it reaches. A plain value.
struct CapsGrantMemoryRequest {
  // The sources shared (at most 50).
  std::vector<std::string> sources = {};
  // The items shared, by handle (at most 200).
  std::vector<std::string> handles = {};
  // Who it is shared with.
  MemoryGrantTarget to;
  // The cap's label (1 to 200 characters once trimmed), sent trimmed.
  std::string label;
  // How long the grant lasts.
  GrantSpan lasts;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAPS_GRANT_MEMORY_REQUEST_H_
