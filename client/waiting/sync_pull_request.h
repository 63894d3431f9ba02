// SyncPullRequest: what SyncAPI::pull pulls, built with designated initialisers:
// `sync.pull({.models = {"cards"}, .client = c, .memoryScopes = {}})`.
//
// Not the operation itself (SyncAPI::pull), whose comment says what each member means.
#ifndef VELTO_CLIENT_WAITING_SYNC_PULL_REQUEST_H_
#define VELTO_CLIENT_WAITING_SYNC_PULL_REQUEST_H_

#include <optional>
#include <set>
#include <string>

namespace velto {

// The arguments of SyncAPI::pull, by name; `models`, `client` and `memoryScopes` are required. A
// plain value.
struct SyncPullRequest {
  std::set<std::string> models;
  std::string client;
  std::optional<std::string> cookie = std::nullopt;
  std::optional<std::string> account = std::nullopt;
  std::set<std::string> memoryScopes;
  std::optional<std::string> tz = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_SYNC_PULL_REQUEST_H_
