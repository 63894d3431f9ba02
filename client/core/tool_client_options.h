// ToolClientOptions: the values a ToolClient is made from.
#ifndef VELTO_CLIENT_CORE_TOOL_CLIENT_OPTIONS_H_
#define VELTO_CLIENT_CORE_TOOL_CLIENT_OPTIONS_H_

#include <memory>
#include <optional>
#include <string>

#include "client/core/velto_http.h"
#include "client/core/velto_server.h"

namespace velto {

class AccessTokenProvider;
class ActiveOrg;

// What ToolClient's constructor takes; `server`, `tokens` (not null) and `http` are
// required.
//   ToolClient tools({.server = server, .tokens = tokens, .http = http});
struct ToolClientOptions {
  // The Core server every route URL is built on.
  VeltoServer server;
  // The token provider every call asks for its bearer token.
  std::shared_ptr<AccessTokenProvider> tokens;
  // The HTTP sender every request goes through.
  VeltoHTTP http;
  // The org every call acts in (sent as "X-Velto-Org"), or none.
  std::optional<std::string> org = std::nullopt;
  // The org scope whose choice is sent as "X-Velto-Default-Org", or null.
  std::shared_ptr<ActiveOrg> scope = nullptr;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_TOOL_CLIENT_OPTIONS_H_
