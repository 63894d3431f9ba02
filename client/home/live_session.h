// The rest of the desktop summary's rows: the sessions live on the person's machines
// (LiveSession), the person's agents that are not revoked (DesktopAgent) and how far each
// memory source has been read (SourceCoverage), each with its lenient reader.
//
// Not for reading them over the network (DesktopAPI) nor for the fleet's own agent
// records (client/agents/).
#ifndef VELTO_CLIENT_HOME_LIVE_SESSION_H_
#define VELTO_CLIENT_HOME_LIVE_SESSION_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// A session live on one of the person's machines, identified by `id`; every text as the
// server gave it. A plain value.
struct LiveSession {
  std::string id;  // not empty
  std::string name;  // not empty
  std::optional<std::string> provider;
  std::optional<std::string> machineID;
  std::optional<std::string> machineLabel;
  std::optional<std::string> cwd;
  // The server's timestamp text, not parsed.
  std::optional<std::string> lastActivity;

  // The session of an entry: id "factKey", else "id", else "nativeSessionId"; name "name",
  // else "harness", else "provider" (both must be non-empty strings); provider "provider",
  // else "harness"; machineID "machineId", else "machine"."id", else "machine"."deviceId";
  // machineLabel "machineLabel", else "machine"."name", else "machine" as a string. None
  // without an id or a name. Never throws.
  [[nodiscard]] static std::optional<LiveSession> read(JSONValueRef json);

  friend bool operator==(const LiveSession&, const LiveSession&) = default;
};

// One of the person's agents as the desktop summary lists it, identified by `id`. A plain
// value.
struct DesktopAgent {
  std::string id;  // not empty
  // "standing" when the server gives none.
  std::string kind;
  // The server's name, else the handle (the slug with "@" in front); not empty.
  std::string name;
  std::optional<std::string> slug;
  std::optional<std::string> status;
  std::optional<std::string> deviceID;
  std::optional<std::string> machineName;

  // The agent of an object with a non-empty "id" and a name ("name", else the handle of
  // "slug"; a present but empty "name" gives none). "machine" as a string is the device id;
  // as an object its "deviceId", else "id", and its "name". Never throws.
  [[nodiscard]] static std::optional<DesktopAgent> read(JSONValueRef json);

  friend bool operator==(const DesktopAgent&, const DesktopAgent&) = default;
};

// How far one memory source has been read. A plain value.
struct SourceCoverage {
  std::string source;  // not empty
  std::optional<std::string> key;
  // Never negative.
  std::int64_t originals = 0;
  // The server's timestamp text, not parsed.
  std::optional<std::string> through;
  bool arriving = false;

  // The row of an object whose "source" (else "name") is a non-empty string; "originals" a
  // whole number, else 0, never negative. Never throws.
  [[nodiscard]] static std::optional<SourceCoverage> read(JSONValueRef json);

  friend bool operator==(const SourceCoverage&, const SourceCoverage&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_LIVE_SESSION_H_
