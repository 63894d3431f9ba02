// WorldAPI: the record of the area of the person's world map on the Core server. It holds the
// tool client that the area's operations use; each operation is declared here as the area adds
// it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_WORLD_WORLD_API_H_
#define VELTO_CLIENT_WORLD_WORLD_API_H_

#include "client/core/tool_client.h"

namespace velto {

// The area of the person's world map: made from a tool client (`WorldAPI{tools}`), or handed
// out by VeltoAPI::world(). A value, cheap to copy (copies share the token provider, the HTTP
// client and the org scope); safe to share between threads.
struct WorldAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_API_H_
