// MachineFleet, FleetMachine, LiveRun and MachineNamingEvidence: reading the person's
// machines and cleaning what the app observed about its own.
#include "client/home/machine_fleet.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/home/home_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

using home_reading::firstFilledString;
using home_reading::firstString;

// Reads the person's machines and the runs on them from JSON, looks a machine up by device id, and
// cleans the texts an app reports about its own computer. The readers refuse an entry without its
// identity and otherwise fall back from one member to the next, so a sparse entry still gives a
// value. FleetMachine::read uses readAccount for the entries of its account list.
// MachineNamingEvidence::make sends each of its texts through part, which trims and cuts them.
constexpr std::size_t kCollectorLimit = 128;
constexpr std::size_t kPartLimit = 200;

std::optional<HarnessAccount> readAccount(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto provider = reading::stringOfLength(json["provider"], 1, reading::kAnyLength);
  if (!provider) return std::nullopt;
  // Only the provider is required; the other three fields may each be none.
  return HarnessAccount{std::move(*provider), firstString(json, {"observedAccount", "identity"}),
                        json["signedIn"].boolValue(), reading::string(json["availability"])};
}

}  // namespace

std::optional<FleetMachine> FleetMachine::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto deviceID = reading::stringOfLength(json["deviceId"], 1, reading::kAnyLength);
  if (!deviceID) return std::nullopt;
  FleetMachine machine;
  machine.deviceID = std::move(*deviceID);
  machine.name = firstString(json, {"name", "machineName"});
  machine.platform = reading::string(json["platform"]);
  machine.version = firstString(json, {"version", "appVersion"});
  // The test is whether the Boolean is there, not whether it is true. With "online" false and
  // "claimedWithin90s" true, the machine is offline.
  if (const auto online = json["online"].boolValue()) {
    machine.online = *online;
  } else if (const auto claimed = json["claimedWithin90s"].boolValue()) {
    machine.online = *claimed;
  } else {
    machine.online = json["state"].string() == "online";
  }
  machine.lastSeen = firstString(json, {"lastSeenAt", "lastSeen"});
  machine.accounts = reading::records(json["accounts"], home_reading::kListBound, readAccount);
  // An explicit false here also wins, even when "presence" says "paused".
  if (const auto paused = json["work"]["paused"].boolValue()) {
    machine.paused = *paused;
  } else {
    machine.paused = json["presence"]["state"].string() == "paused";
  }
  // An end time sent for a machine that is not paused is ignored, which keeps the rule checked
  // below.
  if (machine.paused) {
    machine.pausedUntil = reading::string(json["work"]["pausedUntil"]);
    if (!machine.pausedUntil) machine.pausedUntil = reading::string(json["presence"]["pausedUntil"]);
  }
  VELTO_POST(!machine.deviceID.empty(), "a machine has its device id");
  VELTO_POST(machine.paused || !machine.pausedUntil, "an end only while paused");
  return machine;
}

std::optional<LiveRun> LiveRun::read(JSONValueRef json) {
  auto id = firstString(json, {"cycleId", "id", "runId"});
  auto agent = firstString(json, {"slug", "agentSlug", "agent"});
  // The empty agent has to be refused here, because handle would turn it into a lone "@" that
  // passes the check at the end.
  if (!id || id->empty() || !agent || agent->empty()) return std::nullopt;
  LiveRun run;
  run.id = std::move(*id);
  run.agent = home_reading::handle(*agent);
  run.state = reading::string(json["state"]).value_or("running");
  run.deviceID = firstString(json, {"deviceId", "placedOn"});
  if (!run.deviceID) run.deviceID = reading::string(json["device"]["id"]);
  run.since = firstString(json, {"startedAt", "placedAt", "createdAt"});
  VELTO_POST(run.agent.starts_with('@'), "an agent's handle starts with @");
  return run;
}

std::optional<FleetMachine> MachineFleet::machine(std::string_view deviceID) const {
  // A broken precondition does not stop the search. Machines made by FleetMachine::read have
  // non-empty ids, so an empty one finds none of them.
  VELTO_PRE(!deviceID.empty(), "a machine is named by its device id");
  // Lowering the wanted id once serves the whole loop, and "MAC-1" finds "mac-1". The result is a
  // copy, so changing it leaves the fleet as it was.
  const std::string wanted = text::lowercased(deviceID);
  for (const FleetMachine& machine : machines) {
    if (text::lowercased(machine.deviceID) == wanted) return machine;
  }
  return std::nullopt;
}

MachineNamingEvidence MachineNamingEvidence::make(
    std::optional<std::string_view> collectorMachineID, std::optional<std::string_view> suggestedName,
    std::optional<std::string_view> hardwareModel,
    std::optional<std::string_view> hardwareDescription) {
  MachineNamingEvidence evidence{part(collectorMachineID, kCollectorLimit),
                                 part(suggestedName, kPartLimit), part(hardwareModel, kPartLimit),
                                 part(hardwareDescription, kPartLimit)};
  VELTO_POST(!evidence.collectorMachineID || !evidence.collectorMachineID->empty(),
             "an identity, when there is one, is not empty");
  return evidence;
}

std::optional<std::string> MachineNamingEvidence::part(std::optional<std::string_view> text,
                                                       std::size_t limit) {
  if (!text) return std::nullopt;
  // Trimming before the cut keeps outer blanks from using up the limit: three spaces and 200
  // characters keep all 200. A blank text becomes none, so a part that is present has content.
  const std::string_view trimmed = text::trimmed(*text);
  if (trimmed.empty()) return std::nullopt;
  // The limit counts characters, not bytes, so the stored string can be longer in bytes than the
  // limit.
  std::string result(text::prefixCharacters(trimmed, limit));
  VELTO_POST(!result.empty() && text::characterCount(result) <= limit, "a part within its limit");
  return result;
}

}  // namespace velto
