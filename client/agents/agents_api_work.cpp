// Who does the work on a computer: AgentsAPI::computerWork, setComputerWork, toolVelto and
// checkComputerWork.
#include <algorithm>
#include <utility>

#include "client/agents/agents_api.h"
#include "client/agents/work_view.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kByDeviceID = "a computer by its device id";

// The page of the answer to `tool`, which must be the computer `deviceID`'s.
WorkView workOf(const ToolClient& tools, std::string_view tool, JSONValue::Object input, const std::string& deviceID) {
  const JSONValue answer = tools.call<JSONValue>(Tool(std::string(tool)), JSONValue(std::move(input)), kTimeout);
  auto view = WorkView::read(answer);
  // The device ids are compared in lower case, as a UUID means the same in either. The null test
  // must stay first, since the comparison reads through `view`. The error names the tool passed
  // in, which tells the four callers apart.
  if (!view || text::lowercased(view->deviceID) != text::lowercased(deviceID)) throw VeltoError::unreadable(tool);
  return std::move(*view);
}

}  // namespace

WorkView AgentsAPI::computerWork(const std::string& deviceID) const {
  VELTO_REQUIRE(isUUIDString(deviceID), kByDeviceID);
  return workOf(tools, "velto_computer_work", JSONValue::Object{{"deviceId", deviceID}}, deviceID);
}

WorkView AgentsAPI::setComputerWork(const std::string& deviceID, const WorkChange& change) const {
  VELTO_REQUIRE(isUUIDString(deviceID), kByDeviceID);
  // A change supplies one member, its name and its value, so each call alters a single setting.
  // The name is known only at run time, hence the insertion after the object is built.
  auto [key, member] = change.member();
  JSONValue::Object input{{"deviceId", deviceID}};
  input.insertOrAssign(key, std::move(member));
  // `input` is moved away here, so the device id is passed separately for workOf to check the
  // answer against.
  return workOf(tools, "velto_computer_work_set", std::move(input), deviceID);
}

WorkView AgentsAPI::toolVelto(const std::string& deviceID, const std::string& harness, const std::string& act) const {
  VELTO_REQUIRE(isUUIDString(deviceID) && !harness.empty(), "a computer and a tool");
  // `act` must equal one of the entries of toolVeltoActs exactly. The harness, by contrast, is
  // only required not to be empty, and goes to the server as given.
  VELTO_REQUIRE(std::find(toolVeltoActs.begin(), toolVeltoActs.end(), act) != toolVeltoActs.end(), "one of the four");
  return workOf(tools, "velto_computer_tool_velto",
                JSONValue::Object{{"deviceId", deviceID}, {"harness", harness}, {"act", act}}, deviceID);
}

WorkView AgentsAPI::checkComputerWork(const std::string& deviceID) const {
  VELTO_REQUIRE(isUUIDString(deviceID), kByDeviceID);
  // Answers with a full page like the other three calls, so the caller can replace the page it
  // holds with the result.
  return workOf(tools, "velto_computer_check", JSONValue::Object{{"deviceId", deviceID}}, deviceID);
}

}  // namespace velto
