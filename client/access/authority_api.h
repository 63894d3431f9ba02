// AuthorityAPI: the record of the area of the mirror of the server's authorization state on
// the Core server. It holds the Core route client that the area's operations use; each
// operation is declared here as the area adds it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_ACCESS_AUTHORITY_API_H_
#define VELTO_CLIENT_ACCESS_AUTHORITY_API_H_

#include "client/core/core_client.h"

namespace velto {

// The area of the mirror of the server's authorization state: made from a Core route client
// (`AuthorityAPI{core}`), or handed out by VeltoAPI::authority(). A value, cheap to copy
// (copies share the token provider and the HTTP client); safe to share between threads.
struct AuthorityAPI {
  // The Core route client every operation of the area reads through; the area has no tool
  // client.
  CoreClient core;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_AUTHORITY_API_H_
