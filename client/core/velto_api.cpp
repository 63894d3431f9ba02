#include "client/core/velto_api.h"

#include <utility>

#include "contract/check.h"

namespace velto {

VeltoAPI::VeltoAPI(VeltoServer server, std::shared_ptr<AccessTokenProvider> tokens,
                   VeltoHTTP http, std::optional<std::string> org,
                   std::shared_ptr<ActiveOrg> scope)
    : server(server),
      progressClock(http.progressClock()),
      tools(server, tokens, http, std::move(org), std::move(scope)),
      core(std::move(server), std::move(tokens), std::move(http)) {}

VeltoAPI VeltoAPI::inOrg(std::string_view org) const {
  VELTO_PRE(ActiveOrg::orgID(org).has_value(), "an org by its id");
  // The Core route client carries the same token provider and HTTP client as the tool client.
  VeltoAPI root(server, core.tokens, core.http, std::string(org), tools.scope());
  VELTO_POST(root.tools.org() == std::optional<std::string>(org), "every call in that org");
  return root;
}

}  // namespace velto
