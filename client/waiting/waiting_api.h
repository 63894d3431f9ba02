// WaitingAPI: the record of the area of what waits on the person on the Core server. It holds
// the tool client that the area's operations use; each operation is declared here as the area
// adds it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_WAITING_WAITING_API_H_
#define VELTO_CLIENT_WAITING_WAITING_API_H_

#include "client/core/tool_client.h"
#include "client/waiting/waiting_read.h"

namespace velto {

// The area of what waits on the person: made from a tool client (`WaitingAPI{tools}`), or
// handed out by VeltoAPI::waiting(). A value, cheap to copy (copies share the token provider,
// the HTTP client and the org scope); safe to share between threads.
struct WaitingAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // ---- The waiting read (waiting_operations.cpp).

  // What waits on the person: GETs the owner route /api/v1/waiting (no query, no extra
  // headers, 30 seconds) and reads the answer with WaitingRead::of. Throws what the owner
  // route throws (transport failures, refusals and answers outside 2xx unchanged; unreadable
  // naming the path for a body that is not JSON), and what WaitingRead::of throws.
  [[nodiscard]] WaitingRead read() const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_WAITING_API_H_
