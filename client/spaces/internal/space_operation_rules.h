// The rules the operations of the spaces area share: the time-out of every tool call and a
// broken rule that stops an operation. Internal to client/spaces.
//
// Not for the readers, which never throw.
#ifndef VELTO_CLIENT_SPACES_INTERNAL_SPACE_OPERATION_RULES_H_
#define VELTO_CLIENT_SPACES_INTERNAL_SPACE_OPERATION_RULES_H_

#include <string_view>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto::spaces_internal {

// Every tool call of the area waits at most this long, in seconds.
inline constexpr double kTimeout = 30;

// Whether `key` is a request key the server recognises a repeated request by: 1 to 200 of
// A-Z, a-z, 0-9, "_" and "-".
[[nodiscard]] inline bool isRequestKey(std::string_view key) {
  if (key.empty() || key.size() > 200) return false;
  for (const char c : key) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

// Whether `org` names an org: 1 to 64 characters, none of them white space, a newline or a
// control character.
[[nodiscard]] inline bool isOrgID(std::string_view org) {
  return reading::hasCharacters(org, 1, 64) && !containsSpaceOrControl(org);
}

}  // namespace velto::spaces_internal

#endif  // VELTO_CLIENT_SPACES_INTERNAL_SPACE_OPERATION_RULES_H_
