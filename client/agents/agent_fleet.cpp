/*
 * Decodes the fleet answer into optional members and derives tidier views from them on request.
 * Decoding leaves the lists as read, except signIns, which loses its repeats at once. The methods
 * liveRuns, waiting and allMachines build a new vector on each call, so the stored members stay
 * unchanged and a caller that needs a result repeatedly should hold on to it.
 */
#include "client/agents/agent_fleet.h"

#include <algorithm>
#include <utility>

#include "client/agents/agent_time.h"
#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {

// "ana" gives "@ana", "@ana" stays as it is, and an empty slug gives "@".
std::string FleetWaiting::handle() const { return slug.starts_with('@') ? slug : "@" + slug; }

bool FleetWaiting::forMachine() const {
  return state == "awaiting_machine" || state == "placed";
}

SignIn SignIn::of(const Machine& machine) {
  // The values are positional and follow the order of SignIn's fields, so reordering those fields
  // would silently mix up the texts.
  return SignIn{machine.deviceId, machine.name,     machine.name,
                machine.name,     machine.platform, machine.lastSeenAt};
}

std::string SignIn::title() const {
  // The order of the pointers is the priority: a blank machineName with the name "Desk" gives
  // "Desk".
  return agents_internal::firstFilled({&machineName, &name, &deviceName})
      .value_or(std::string(untitled));
}

JSONValue StoredCoding<SignIn>::encode(const SignIn& signIn) {
  JSONValue::Object object;
  // Written even when empty. An id that was decoded from "id" comes out under "deviceId".
  object.insertOrAssign("deviceId", JSONValue(signIn.deviceId));
  const auto put = [&](std::string_view key, const std::optional<std::string>& text) {
    if (text) object.insertOrAssign(key, JSONValue(*text));
  };
  put("deviceName", signIn.deviceName);
  put("machineName", signIn.machineName);
  put("name", signIn.name);
  put("platform", signIn.platform);
  put("lastSeenAt", signIn.lastSeenAt);
  return JSONValue(std::move(object));
}

SignIn StoredCoding<SignIn>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  SignIn signIn;
  auto deviceId = in.optional<std::string>("deviceId");
  // The fallback depends on absence, not emptiness: a "deviceId" of "" is kept and "id" is not
  // consulted.
  if (!deviceId) deviceId = in.optional<std::string>("id");
  signIn.deviceId = deviceId.value_or("");
  signIn.deviceName = in.optional<std::string>("deviceName");
  signIn.machineName = in.optional<std::string>("machineName");
  signIn.name = in.optional<std::string>("name");
  signIn.platform = in.optional<std::string>("platform");
  signIn.lastSeenAt = in.optional<std::string>("lastSeenAt");
  return signIn;
}

std::optional<std::string> OwnerZone::basis() const {
  auto basis = reading::string(JSONValueRef(provenance)["basis"]);
  // "set_by_owner" becomes "set by owner".
  if (basis) std::replace(basis->begin(), basis->end(), '_', ' ');
  return basis;
}

std::optional<Date> AgentFleet::pausedUntilDate() const {
  if (!pausedUntil) return std::nullopt;
  return AgentTime::date(*pausedUntil);
}

std::optional<std::string> AgentFleet::pauseReason() const {
  if (!pauseWhy) return std::nullopt;
  return nonEmptyTrimmed(*pauseWhy);
}

std::vector<AgentRun> AgentFleet::liveRuns() const {
  if (!liveCycles) return {};
  return AgentRun::readAll(*liveCycles);
}

std::vector<FleetWaiting> AgentFleet::waiting() const {
  // Works on a copy. Because the identity includes the state, one slug waiting in two different
  // states keeps both entries.
  std::vector<FleetWaiting> entries = agentsWaiting.value_or(std::vector<FleetWaiting>{});
  agents_internal::keepEachOnce(entries, [](const FleetWaiting& entry) { return entry.id(); });
  return entries;
}

std::vector<Machine> AgentFleet::allMachines() const {
  std::vector<Machine> all = machines.value_or(std::vector<Machine>{});
  // Devices go last so that the entry from machines wins when both lists hold the same id, even if
  // one says "AB1" and the other "ab1".
  if (devices) all.insert(all.end(), devices->begin(), devices->end());
  agents_internal::keepEachOnce(all, [](const Machine& machine) {
    return text::lowercased(machine.deviceId);
  });
  return all;
}

AgentFleet StoredCoding<AgentFleet>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  constexpr std::size_t bound = AgentFleet::maxListed;
  AgentFleet fleet;
  fleet.paused = in.optional<bool>("paused");
  fleet.pausedUntil = in.optional<std::string>("pausedUntil");
  fleet.pauseWhy = in.optional<std::string>("pauseWhy");
  fleet.machines = in.optionalList<Machine>("machines", bound);
  fleet.devices = in.optionalList<Machine>("devices", bound);
  // Kept as raw JSON so that a run AgentRun cannot read is left out later by liveRuns and does not
  // fail the whole fleet.
  fleet.liveCycles = in.optionalList<JSONValue>("liveCycles", bound);
  fleet.agentsWaiting = in.optionalList<FleetWaiting>("agentsWaiting", bound);
  fleet.signIns = in.optionalList<SignIn>("signIns", bound);
  if (fleet.signIns) {
    // Ids are compared exactly here, so "AB1" and "ab1" remain two sign-ins, unlike in
    // allMachines.
    agents_internal::keepEachOnce(*fleet.signIns, [](const SignIn& signIn) { return signIn.id(); });
  }
  fleet.ownerZone = in.optional<OwnerZone>("ownerZone");
  return fleet;
}

}  // namespace velto
