// CoreEventsRequest: what a server-sent event stream on a Core route is opened with
// (CoreClient::events), built with designated initialisers:
// `core.events({.path = route, .lastEventID = after, .renewOnAuth = true})`.
//
// Not the stream (event_stream.h) nor its events (server_sent_event.h).
#ifndef VELTO_CLIENT_CORE_CORE_EVENTS_REQUEST_H_
#define VELTO_CLIENT_CORE_CORE_EVENTS_REQUEST_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/core/call_failure.h"
#include "client/core/velto_server.h"

namespace velto {

// One stream to open. `path` is required; the rest default to a plain stream. A value;
// copying copies the query and the callback.
struct CoreEventsRequest {
  // The Core route (under "/api").
  std::string path;
  // The query items, in order.
  std::vector<URLQueryItem> query = {};
  // Sent as Last-Event-ID when given; one header line (no CR or LF).
  std::optional<std::string> lastEventID = std::nullopt;
  // An "auth" event renews the token and ends the stream normally (not delivered).
  bool renewOnAuth = false;
  // Runs once (on any thread) when the stream is open.
  std::function<void()> onOpen = nullptr;
  // What a first 401 does: renew the token once and open again, or fail the stream.
  CallFailure::RefusedToken onRefusedToken = CallFailure::RefusedToken::renewOnce;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_CORE_EVENTS_REQUEST_H_
