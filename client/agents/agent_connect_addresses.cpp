/*
 * Decides what counts as an http(s) address and builds the pair of connect addresses on that test:
 * read filters a JSON value down to what the preconditions of make ask for, then hands it to make.
 */
#include "client/agents/agent_connect_addresses.h"

#include <utility>

#include "client/core/text.h"
#include "client/core/web_link.h"
#include "contract/check.h"

namespace velto {

bool isWebAddress(std::string_view text) {
  if (text::trimmed(text) != text) return false;
  return linkParts(text, LinkRule{.http = true}).has_value();
}

AgentConnectAddresses AgentConnectAddresses::make(std::optional<std::string> connectorUrl,
                                                  std::string frontDoorUrl) {
  VELTO_PRE(isWebAddress(frontDoorUrl) && (!connectorUrl || isWebAddress(*connectorUrl)),
            "both are http(s) addresses");
  // A missing connector passes, since an empty optional equals no string; addresses that differ
  // only in a final "/" pass as two.
  VELTO_PRE(connectorUrl != frontDoorUrl, "the connector address is not the front door");
  return AgentConnectAddresses{std::move(connectorUrl), std::move(frontDoorUrl)};
}

std::optional<AgentConnectAddresses> AgentConnectAddresses::read(JSONValueRef value) {
  const auto frontDoor = value["frontDoorUrl"].string();
  if (!frontDoor || !isWebAddress(*frontDoor)) return std::nullopt;
  std::optional<std::string> connector;
  if (const auto given = value["connectorUrl"].string();
      given && isWebAddress(*given) && *given != *frontDoor) {
    connector = std::string(*given);
  }
  return make(std::move(connector), std::string(*frontDoor));
}

}  // namespace velto
