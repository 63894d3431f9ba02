// DesktopAPI: the person's machines and renaming one.
#include <set>
#include <string>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/no_input.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/home/desktop_api.h"
#include "client/home/home_reading.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

// Reads the person's machines into one fleet and sends a new name for a machine. The fleet merges
// two lists of the same answer, with device ids compared without regard to case, and adds the live
// runs and the paused flag. Renaming checks its texts first, then sends the name with whatever
// naming evidence is present.
constexpr double kTimeout = 30;
constexpr std::size_t kLongestDeviceID = 200;
constexpr std::size_t kLongestName = 80;

}  // namespace

MachineFleet DesktopAPI::machines() const {
  const JSONValue answer = tools.call<JSONValue>(Tool("velto_machine_list"), NoInput{}, kTimeout);
  MachineFleet fleet;
  std::set<std::string, std::less<>> seen;
  // Entries under "machines" take precedence over those under "devices", since the first entry for
  // an id is kept.
  for (const std::string_view key : {"machines", "devices"}) {
    for (const JSONValue& item : reading::items(answer[key], home_reading::kListBound)) {
      auto machine = FleetMachine::read(item);
      // Only the comparison key is lowercased: "AB-1" and "ab-1" count as one machine, and the
      // kept entry retains its own spelling.
      if (machine && seen.insert(text::lowercased(machine->deviceID)).second) {
        fleet.machines.push_back(std::move(*machine));
      }
    }
  }
  fleet.liveRuns = reading::records(answer["liveCycles"], home_reading::kListBound, &LiveRun::read);
  fleet.paused = reading::flag(answer["paused"]);
  if (!VELTO_POST(seen.size() == fleet.machines.size(), "each machine once")) {
    throw UnexpectedFailure();
  }
  return fleet;
}

JSONValue DesktopAPI::rename(std::string_view deviceID, std::string_view name,
                             const MachineNamingEvidence& evidence) const {
  // Trimmed before the length check, so a name of blanks is refused, and outer blanks do not count
  // towards the 80 characters. This is a view into `name`, not a copy.
  const std::string_view trimmed = text::trimmed(name);
  if (!VELTO_PRE(reading::hasCharacters(deviceID, 1, kLongestDeviceID),
                 "a machine is named by its device id") ||
      !VELTO_PRE(reading::hasCharacters(trimmed, 1, kLongestName), "a name of 1 to 80 characters")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object input{{"deviceId", deviceID}, {"name", trimmed}};
  // Points at the optionals in `evidence` to avoid copying them; the caller's object outlives this
  // call.
  const std::pair<std::string_view, const std::optional<std::string>*> parts[] = {
      {"collectorMachineId", &evidence.collectorMachineID},
      {"suggestedName", &evidence.suggestedName},
      {"hardwareModel", &evidence.hardwareModel},
      {"hardwareDescription", &evidence.hardwareDescription},
  };
  for (const auto& [key, part] : parts) {
    // An absent part leaves its key out of the input altogether; a part that is present is sent
    // even when its text is empty.
    if (*part) input.insertOrAssign(key, **part);
  }
  return tools.call<JSONValue>(Tool("velto_machine_rename"), JSONValue(std::move(input)),
                               kTimeout);
}

}  // namespace velto
