// The mail address as the access records read it: the grant requests' asker and the people
// of the access page. Internal to client/access.
#ifndef VELTO_CLIENT_ACCESS_INTERNAL_ACCESS_EMAIL_H_
#define VELTO_CLIENT_ACCESS_INTERNAL_ACCESS_EMAIL_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto::access_internal {

// The display text of `value` when it holds "@" and has at most 254 characters; none
// otherwise (a longer address is refused, not cut).
[[nodiscard]] std::optional<std::string> emailText(JSONValueRef value);

}  // namespace velto::access_internal

#endif  // VELTO_CLIENT_ACCESS_INTERNAL_ACCESS_EMAIL_H_
