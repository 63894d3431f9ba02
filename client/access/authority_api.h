// AuthorityAPI: the record of the area of the mirror of the server's authorization state on
// the Core server. It holds the Core route client that the area's operations use; each
// operation is declared here as the area adds it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_ACCESS_AUTHORITY_API_H_
#define VELTO_CLIENT_ACCESS_AUTHORITY_API_H_

#include <cstdint>
#include <optional>

#include "client/access/authority_document.h"
#include "client/core/held.h"

namespace velto {

class CoreClient;

// The area of the mirror of the server's authorization state: made from a Core route client
// (`AuthorityAPI{core}`), or handed out by VeltoAPI::authority(). A value, cheap to copy
// (copies share the token provider and the HTTP client); safe to share between threads.
struct AuthorityAPI {
  // The Core route client every operation of the area reads through
  // (client/core/core_client.h), read through -> and *; the area has no tool client. Held,
  // so that this header needs no more of it than its name.
  Held<CoreClient> core;

  // The bound of a mirror answer and of a stored document, in bytes (16 MiB).
  static constexpr std::int64_t maximumBytes = 16'777'216;

  // Reads the mirror of the person's authorization state: GET /api/authz/mirror with, when
  // a document is held, "policy" (its policy hash) and, with `resume`, "after" (its cursor,
  // percent-encoded as a query value); with none held, no query. 15 seconds for the whole
  // exchange, redirects refused, at most maximumBytes of answer; a first 401 renews the
  // token once. Reports "only a held mirror resumes" when `resume` comes without a document,
  // and goes on. Returns a complete document, or, when resuming, word that the held one is
  // still current at a new cursor (apply it with AuthorityDocument::moved).
  // Throws the VeltoError of the request; unreadable naming "authority mirror" for an answer
  // that is not a JSON object, and as AuthorityMirrorRead::read throws; unreadable naming
  // "authority mirror resume" for an unchanged answer without `resume`. Blocks.
  [[nodiscard]] AuthorityMirrorRead mirror(const std::optional<AuthorityDocument>& holding,
                                           bool resume) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_AUTHORITY_API_H_
