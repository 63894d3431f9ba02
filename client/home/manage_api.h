// ManageAPI: the record of the area of the manage overview on the Core server.
//
// Not for the overview's record (manage_home.h).
#ifndef VELTO_CLIENT_HOME_MANAGE_API_H_
#define VELTO_CLIENT_HOME_MANAGE_API_H_

#include "client/core/tool_client.h"
#include "client/home/manage_home.h"

namespace velto {

// The area of the manage overview: made from a tool client (`ManageAPI{tools}`), or handed out
// by VeltoAPI::manage(). A value, cheap to copy (copies share the token provider, the HTTP
// client and the org scope); safe to share between threads.
struct ManageAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The manage overview: velto_manage_overview with {} (15 seconds), read by
  // ManageHome::read. Throws the unreadable VeltoError naming the tool when it does not
  // read, and the tool client's VeltoError. Blocks.
  [[nodiscard]] ManageHome home() const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_MANAGE_API_H_
