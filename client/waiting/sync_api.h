// SyncAPI: the record of the area of model sync on the Core server. It holds the tool client
// that the area's operations use; each operation is declared here as the area adds it and
// defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_WAITING_SYNC_API_H_
#define VELTO_CLIENT_WAITING_SYNC_API_H_

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "client/core/tool_client.h"
#include "client/waiting/sync_answer.h"
#include "client/waiting/sync_pull_request.h"

namespace velto {

// The area of model sync: made from a tool client (`SyncAPI{tools}`), or handed out by
// VeltoAPI::sync(). A value, cheap to copy (copies share the token provider, the HTTP client
// and the org scope); safe to share between threads.
struct SyncAPI {
  // The form of a client id: 8 to 64 ASCII letters, digits, "_" or "-".
  static constexpr std::string_view clientPattern = "^[A-Za-z0-9_-]{8,64}$";
  // The route of a pull, and the route of older servers.
  static constexpr std::string_view route = "/api/v2/sync";
  static constexpr std::string_view fallbackRoute = "/api/v1/sync";
  // The header that names the account a pull acts for.
  static constexpr std::string_view accountHeader = "X-Velto-Account";
  // The longest time zone, in characters.
  static constexpr std::size_t maxTimeZone = 64;

  // The tool client every operation of the area calls through.
  ToolClient tools;

  // Whether `client` has the form of clientPattern, as a whole.
  [[nodiscard]] static bool isClient(std::string_view client);

  // What changed in `models` since `cookie`: GETs /api/v2/sync with the query items
  // "models" (sorted, joined with ","), "client", "cookie" (when not empty), "memoryScopes"
  // (sorted, joined with ",", when there are any) and "tz" (when not empty), in that order,
  // and "X-Velto-Account" when an account is given; reads the answer with SyncAnswer::of.
  // When that route answers 404 and "memory_map" is not among the models, the same request
  // goes to /api/v1/sync instead; no other failure is retried.
  // Throws UnexpectedFailure before sending when a precondition breaks: "models this app
  // keeps, and its client id" (models not empty and all known, isClient), "bounded valid
  // memory_map scopes" (at most 8, each SyncAnswer::isMemoryScope), "a bounded timezone"
  // (tz absent or 1 to 64 characters); then what the route throws and what
  // SyncAnswer::of throws.
  [[nodiscard]] SyncAnswer pull(const SyncPullRequest& request) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_SYNC_API_H_
