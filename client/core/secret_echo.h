// Keeping secrets the person gave (codes, keys, passwords) out of the failures shown to
// them: a refusal from the server may repeat what it was sent, and a failure's words, reason
// and link can reach logs and screens.
//
// Not a scrubber of logs: nothing in the client logs request bodies in the first place.
#ifndef VELTO_CLIENT_CORE_SECRET_ECHO_H_
#define VELTO_CLIENT_CORE_SECRET_ECHO_H_

#include <string>
#include <string_view>
#include <vector>

#include "client/core/velto_error.h"

namespace velto {

// Whether `text` holds one of `secrets` as it stands or percent-encoded as a query
// component (an empty secret is in every text).
[[nodiscard]] bool holdsAnySecret(std::string_view text, const std::vector<std::string>& secrets);

// Drops from `error` whatever repeats one of `secrets`: its message becomes its code's own
// words, and a reason or link that holds one is removed.
void dropSecretEcho(VeltoError& error, const std::vector<std::string>& secrets);

// Runs `body` and returns what it returns; a VeltoError it throws is thrown again after
// dropSecretEcho.
template <typename Body>
auto withoutSecretEcho(const std::vector<std::string>& secrets, Body&& body) {
  try {
    return body();
  } catch (VeltoError& error) {
    dropSecretEcho(error, secrets);
    throw;
  }
}

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_SECRET_ECHO_H_
