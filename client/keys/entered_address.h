// The rule for an address a person types for a server or a webhook to connect.
//
// Not the rule for links the host opens (client/core/web_link.h). Pure, thread-safe.
#ifndef VELTO_CLIENT_KEYS_ENTERED_ADDRESS_H_
#define VELTO_CLIENT_KEYS_ENTERED_ADDRESS_H_

#include <string_view>

namespace velto {

// Whether `text`, as given (nothing trimmed), is an address a person may enter for a server
// or a webhook: a URL the client's reader splits, with the scheme "http" or "https" in any
// letter case and a host that is not empty (so no white space or control character
// anywhere, and an internationalised host only in its ASCII form).
[[nodiscard]] bool isEnteredServerAddress(std::string_view text);

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_ENTERED_ADDRESS_H_
