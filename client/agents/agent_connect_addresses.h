// AgentConnectAddresses: where outside agents connect to the person's fleet (the front door,
// and a connector when there is one), as the fleet list gives them.
//
// Not the connecting of an outside agent itself.
#ifndef VELTO_CLIENT_AGENTS_AGENT_CONNECT_ADDRESSES_H_
#define VELTO_CLIENT_AGENTS_AGENT_CONNECT_ADDRESSES_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// Whether `text` is an http(s) address: it equals itself trimmed of white space and
// newlines, splits as a URL (URLParts::split), its scheme is exactly "https" or "http"
// (lower case) and its host is not empty.
[[nodiscard]] bool isWebAddress(std::string_view text);

// The two connect addresses. A value; equality member by member. Both are http(s)
// addresses, and a connector differs from the front door.
struct AgentConnectAddresses {
  std::optional<std::string> connectorUrl;
  std::string frontDoorUrl;

  // Builds the value from the arguments, whatever the checks find. Preconditions, reported
  // only: "both are http(s) addresses" and "the connector address is not the front door"
  // (exact comparison).
  [[nodiscard]] static AgentConnectAddresses make(std::optional<std::string> connectorUrl,
                                                  std::string frontDoorUrl);

  // The addresses of a JSON object whose "frontDoorUrl" is an http(s) address string; none
  // otherwise. "connectorUrl" is kept when it is an http(s) address string that differs
  // from the front door; else the value is made without a connector.
  [[nodiscard]] static std::optional<AgentConnectAddresses> read(JSONValueRef value);

  friend bool operator==(const AgentConnectAddresses&, const AgentConnectAddresses&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_CONNECT_ADDRESSES_H_
