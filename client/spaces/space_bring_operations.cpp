// The operations of SpacesAPI that bring caps into a space: what can be brought in, the
// person's live caps, and bringing one in.
#include <utility>

#include "client/caps/caps_api.h"
#include "client/core/answer_reading.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_addable.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"

namespace velto {

using spaces_internal::kTimeout;

SpaceAddable SpacesAPI::addable(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_space_addable", JSONValue(JSONValue::Object{{"spaceId", spaceID}}), kTimeout);
  auto addable = SpaceAddable::read(answer);
  // The error names the tool, since the answer as a whole did not read.
  if (!addable) throw VeltoError::unreadable("velto_space_addable");
  return std::move(*addable);
}

std::vector<CapSummary> SpacesAPI::liveCaps() const {
  // Built over the same `tools`, so the list is fetched through the same caller as the space
  // operations.
  CapList list = CapsAPI{tools}.list();
  std::vector<CapSummary> live;
  for (auto& cap : list.caps) {
    // Live caps are moved out, which leaves emptied entries in `list`; it must not be used after
    // this loop.
    if (cap.isLive()) live.push_back(std::move(cap));
  }
  bool allLive = true;
  // Ties isLive() to the state "active": letting isLive() accept another state would break the
  // promise below. An empty result passes.
  for (const auto& cap : live) allLive = allLive && cap.state == "active";
  VELTO_ENSURE(allLive, "only live caps");
  return live;
}

SpaceCapBrought SpacesAPI::bring(const std::string& spaceID, const std::string& capID) const {
  VELTO_REQUIRE(isID(spaceID) && isID(capID), "a space and a cap, by their ids");
  const auto answer = tools.call<JSONValue>(
      "velto_space_add", JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"capId", capID}}),
      kTimeout);
  // A missing "added" reads as not added and is no error. Of "guestsNeedPerson" only its presence
  // as text is kept; the words themselves are dropped.
  return SpaceCapBrought{
      .added = reading::flag(answer["added"]),
      .guestsNeedPerson = JSONValue::readText(answer["guestsNeedPerson"]).has_value()};
}

}  // namespace velto
