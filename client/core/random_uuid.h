// Fresh random UUIDs (version 4) as text, for request ids and keys the client makes.
//
// Not for reading or checking UUIDs: see client/core/id_checks.h.
#ifndef VELTO_CLIENT_CORE_RANDOM_UUID_H_
#define VELTO_CLIENT_CORE_RANDOM_UUID_H_

#include <string>

namespace velto {

// A new random version-4 UUID in lower case, 36 characters ("1b4e28ba-2fa1-4d2b-...").
// The random bytes come from OpenSSL's generator, drawn for many UUIDs at a time by each
// thread; a process forked after a draw never repeats its parent's. Never throws but for
// allocation.
[[nodiscard]] std::string randomUUID();

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_RANDOM_UUID_H_
