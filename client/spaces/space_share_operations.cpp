// The operations of SpacesAPI on a space's share link.
#include <utility>

#include "client/core/tool_calls.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_share_link.h"
#include "client/spaces/spaces_api.h"

namespace velto {

using spaces_internal::kTimeout;

// Checks the id before the call, so a malformed one never reaches the server, then hands the
// answer to the same reader that share uses.
SpaceShareLink SpacesAPI::shareLink(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_space_share_show", JSONValue(JSONValue::Object{{"spaceId", spaceID}}), kTimeout);
  // With false, the status comes from the answer itself, since the space may turn out not to be
  // shared.
  return SpaceShareLink::read(answer, false);
}

SpaceShareLink SpacesAPI::share(const std::string& spaceID, std::optional<bool> askFirst) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  JSONValue::Object input{{"spaceId", spaceID}};
  // Tests whether a value was given, not what it is: an explicit false is sent, and only none
  // leaves the member out.
  if (askFirst) input.insertOrAssign("askFirst", *askFirst);
  const auto answer =
      tools.call<JSONValue>("velto_space_share", JSONValue(std::move(input)), kTimeout);
  // With true, the status is "live" whatever "status" text the answer holds.
  return SpaceShareLink::read(answer, true);
}

JSONValue SpacesAPI::stopShare(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  return tools.call<JSONValue>("velto_space_share_revoke",
                               JSONValue(JSONValue::Object{{"spaceId", spaceID}}), kTimeout);
}

JSONValue SpacesAPI::decideShare(const std::string& requestID, const std::string& spaceID,
                                 bool admit) const {
  // The request id need only be non-empty; the limits isID sets on length and spaces apply to the
  // space id alone.
  VELTO_REQUIRE(isID(spaceID) && !requestID.empty(), "someone at a space's link");
  return tools.call<JSONValue>(
      "velto_space_share_decide",
      JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"requestId", requestID}, {"admit", admit}}),
      kTimeout);
}

}  // namespace velto
