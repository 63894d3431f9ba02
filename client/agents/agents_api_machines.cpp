// The work control of one computer of the fleet: restart, pause, resume and who works there.
#include "client/agents/agents_api.h"

#include <utility>

#include "client/agents/machine_work.h"
#include "client/core/answer_reading.h"
#include "client/core/date_time_text.h"
#include "client/core/id_checks.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// Restarts, pauses and resumes one computer and changes which agents work on it. The four methods
// check the device id first and then make one tool call. A restart comes back as a sentence to
// show. The other three return the computer's work, and pass through workOf, which rejects an
// answer about a different computer.
constexpr double kTimeout = 30;

// The input shared by restart, pause and resume. Only a pause with an end fills in until.
struct DeviceInput {
  std::string deviceId;
  std::optional<std::string> until;
};
VELTO_STORED_FIELDS(DeviceInput, deviceId, until)

struct RestartAnswer {
  // Both fields are optional, so an answer with neither still decodes and restart picks the
  // sentence itself.
  std::optional<bool> asked;
  std::optional<std::string> words;
};
VELTO_STORED_FIELDS(RestartAnswer, asked, words)

void requireDevice(const std::string& deviceID) {
  VELTO_REQUIRE(isUUIDString(deviceID), "a machine is named by its device id");
}

// The work of `answer`, which must be that of `deviceID` when it names a computer.
MachineWork workOf(MachineWorkAnswer answer, const std::string& deviceID, std::string_view tool) {
  const auto& named = answer.machine.deviceId;
  // Ids are compared without regard to case. An answer that names no computer is accepted as it
  // stands.
  if (named && text::lowercased(*named) != text::lowercased(deviceID)) {
    throw VeltoError::unreadable(tool);
  }
  // The explicit move is needed because a member of a parameter is not moved implicitly on return.
  return std::move(answer.machine);
}

}  // namespace

std::string AgentsAPI::restart(const std::string& deviceID) const {
  requireDevice(deviceID);
  const auto answer =
      tools.call<RestartAnswer>("velto_computer_restart", DeviceInput{deviceID, std::nullopt}, kTimeout);
  if (answer.words) {
    // The server's own words win, cut by the limit of 600. If nothing is left after the cut, the
    // sentence is chosen from the flag below.
    std::string words = reading::cut(*answer.words, 600);
    if (!words.empty()) return words;
  }
  // A missing flag does not equal true, so both a missing flag and false give notHeard.
  return std::string(answer.asked == true ? asked : notHeard);
}

MachineWork AgentsAPI::pauseMachine(const std::string& deviceID, std::optional<Date> until) const {
  requireDevice(deviceID);
  VELTO_REQUIRE(!until || *until > Date{}, "a pause ends at a real time");
  DeviceInput input{deviceID, std::nullopt};
  // Without an end the field stays empty, which is how a pause with no end time is sent.
  if (until) input.until = date_time_text::writeDateTime(*until, false);
  return workOf(tools.call<MachineWorkAnswer>("velto_machine_pause", input, kTimeout), deviceID,
                "velto_machine_pause");
}

MachineWork AgentsAPI::resumeMachine(const std::string& deviceID) const {
  requireDevice(deviceID);
  return workOf(tools.call<MachineWorkAnswer>("velto_machine_resume",
                                              DeviceInput{deviceID, std::nullopt}, kTimeout),
                deviceID, "velto_machine_resume");
}

MachineWork AgentsAPI::setWork(const std::string& deviceID, const MachineWorkChange& change) const {
  requireDevice(deviceID);
  // The check over the agents holds for an empty list, so a change that names no agents passes as
  // long as isEmpty() is false.
  VELTO_REQUIRE(!change.isEmpty() && change.agents.size() <= MachineWorkChange::maxAgents &&
                    std::all_of(change.agents.begin(), change.agents.end(),
                                [](const MachineWorkChange::Switch& entry) { return isRef(entry.agent); }) &&
                    change.namesEachAgentOnce(),
                "a change changes something, each agent named once");
  return workOf(tools.call<MachineWorkAnswer>("velto_machine_work", MachineWorkInput{deviceID, change}.encoded(), kTimeout),
                deviceID, "velto_machine_work");
}

}  // namespace velto
