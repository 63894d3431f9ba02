// LiveSession, DesktopAgent and SourceCoverage: reading the desktop summary's rows.
#include "client/home/live_session.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/home/home_reading.h"
#include "contract/check.h"

namespace velto {

using home_reading::firstString;

// Three independent readers each turn one JSON row into a plain value, or give none when the row
// lacks what identifies it. They check those required members first, then fill the optional fields
// from the first member that fits. The "machine" member may be an object or a bare string, and
// both the session and the agent reader accept either form.
std::optional<LiveSession> LiveSession::read(JSONValueRef json) {
  auto id = firstString(json, {"factKey", "id", "nativeSessionId"});
  auto name = firstString(json, {"name", "harness", "provider"});
  if (!id || id->empty() || !name || name->empty()) return std::nullopt;
  LiveSession session;
  session.id = std::move(*id);
  session.name = std::move(*name);
  // The order is the reverse of the name's: with harness "h" and provider "p", the name is "h" and
  // the provider "p".
  session.provider = firstString(json, {"provider", "harness"});
  const JSONValueRef machine = json["machine"];
  session.machineID = reading::string(json["machineId"]);
  if (!session.machineID) session.machineID = firstString(machine, {"id", "deviceId"});
  session.machineLabel = reading::string(json["machineLabel"]);
  if (!session.machineLabel) session.machineLabel = reading::string(machine["name"]);
  // This comes last, for entries where "machine" is the label itself and not an object.
  if (!session.machineLabel) session.machineLabel = reading::string(machine);
  session.cwd = reading::string(json["cwd"]);
  session.lastActivity = reading::string(json["lastActivityAt"]);
  VELTO_POST(!session.id.empty() && !session.name.empty(), "a session has an id and a name");
  return session;
}

std::optional<DesktopAgent> DesktopAgent::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::stringOfLength(json["id"], 1, reading::kAnyLength);
  if (!id) return std::nullopt;
  DesktopAgent agent;
  agent.id = std::move(*id);
  agent.slug = reading::string(json["slug"]);
  // A "name" that is an empty string still takes this branch, so the slug is not consulted and the
  // check below drops the agent.
  if (auto name = reading::string(json["name"])) {
    agent.name = std::move(*name);
  } else if (agent.slug) {
    agent.name = home_reading::handle(*agent.slug);
  } else {
    return std::nullopt;
  }
  if (agent.name.empty()) return std::nullopt;
  agent.kind = reading::string(json["kind"]).value_or("standing");
  agent.status = reading::string(json["status"]);
  const JSONValueRef machine = json["machine"];
  // A bare string is the device id and leaves machineName unset, since only the object form
  // carries a name.
  if (const auto device = machine.string()) {
    agent.deviceID = std::string(*device);
  } else {
    agent.deviceID = firstString(machine, {"deviceId", "id"});
    agent.machineName = reading::string(machine["name"]);
  }
  VELTO_POST(!agent.name.empty(), "an agent has a name to read");
  return agent;
}

std::optional<SourceCoverage> SourceCoverage::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto source = firstString(json, {"source", "name"});
  if (!source || source->empty()) return std::nullopt;
  SourceCoverage row;
  row.source = std::move(*source);
  row.key = reading::string(json["key"]);
  // A missing count and a negative one both become 0, so -5 is stored as 0. The explicit type lets
  // the literal 0 be compared with a 64-bit count.
  row.originals = std::max<std::int64_t>(json["originals"].intValue().value_or(0), 0);
  row.through = reading::string(json["through"]);
  row.arriving = reading::flag(json["arriving"]);
  VELTO_POST(row.originals >= 0, "a count is not negative");
  return row;
}

}  // namespace velto
