/*
 * Makes the API root by spreading one set of options over the tool client and the Core route
 * client; inOrg passes the same shared pieces through that constructor again with another org.
 */
#include "client/core/velto_api.h"

#include <utility>

#include "contract/check.h"

namespace velto {

// Members are initialised in declaration order, so `tools` must stay declared before `core`: it
// copies the server, tokens and HTTP client that `core` then moves out of `options`.
VeltoAPI::VeltoAPI(VeltoAPIOptions options)
    : server(options.server),
      progressClock(options.http.progressClock()),
      tools({.server = options.server,
             .tokens = options.tokens,
             .http = options.http,
             .org = std::move(options.org),
             .scope = options.scope}),
      core(std::move(options.server), std::move(options.tokens), std::move(options.http)),
      scope_(std::move(options.scope)) {}

VeltoAPI VeltoAPI::inOrg(std::string_view org) const {
  VELTO_PRE(ActiveOrg::orgID(org).has_value(), "an org by its id");
  // The Core route client carries the same token provider and HTTP client as the tool client.
  VeltoAPI root({.server = server,
                 .tokens = core.tokens,
                 .http = core.http,
                 .org = std::string(org),
                 .scope = scope_});
  VELTO_POST(root.tools.org() == std::optional<std::string>(org), "every call in that org");
  return root;
}

}  // namespace velto
