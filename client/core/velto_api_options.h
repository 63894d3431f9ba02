// VeltoAPIOptions: the values a VeltoAPI root is made from.
#ifndef VELTO_CLIENT_CORE_VELTO_API_OPTIONS_H_
#define VELTO_CLIENT_CORE_VELTO_API_OPTIONS_H_

#include <memory>
#include <optional>
#include <string>

#include "client/core/velto_http.h"
#include "client/core/velto_server.h"

namespace velto {

class AccessTokenProvider;
class ActiveOrg;

// What VeltoAPI's constructor takes; `server`, `tokens` (not null) and `http` are required.
//   const VeltoAPI api({.server = tokens->server(), .tokens = tokens, .http = http});
struct VeltoAPIOptions {
  // The Core server every call goes to.
  VeltoServer server;
  // The token provider both clients ask for their bearer token.
  std::shared_ptr<AccessTokenProvider> tokens;
  // The HTTP sender both clients send through; its progress clock becomes the root's.
  VeltoHTTP http;
  // The org every tool call acts in, or none.
  std::optional<std::string> org = std::nullopt;
  // The org scope whose choice every tool call sends, or null.
  std::shared_ptr<ActiveOrg> scope = nullptr;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_VELTO_API_OPTIONS_H_
