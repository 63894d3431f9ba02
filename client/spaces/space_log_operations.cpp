// The operation of SpacesAPI that reads the log of cap runs in a space.
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_log_line.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {

std::vector<SpaceLogLine> SpacesAPI::log(const std::string& spaceID, std::int64_t limit) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  VELTO_REQUIRE(limit >= 1 && limit <= 1000, "a page of 1 to 1,000 runs");
  const auto answer = tools.call<JSONValue>(
      "velto_space_log", JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"limit", limit}}),
      spaces_internal::kTimeout);
  if (!answer["log"].array()) throw VeltoError::unreadable("velto_space_log");
  // The page asks for at most 1,000 runs; the area's list bound only stops an answer that
  // is far past any page.
  const auto runs = reading::items(answer["log"], space_reading::listBound);
  std::vector<SpaceLogLine> lines;
  lines.reserve(runs.size());
  for (const JSONValue& run : runs) {
    if (auto line = SpaceLogLine::read(run)) lines.push_back(std::move(*line));
  }
  VELTO_ENSURE(lines.size() <= runs.size(), "no run is made up");
  return lines;
}

}  // namespace velto
