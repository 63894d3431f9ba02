// The operation of SpacesAPI on the detail of one space.
#include "client/core/server_refusal.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_detail.h"
#include "client/spaces/spaces_api.h"

namespace velto {

SpaceDetail SpacesAPI::space(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const auto answer =
      tools.call<JSONValue>("velto_space_show", JSONValue(JSONValue::Object{{"spaceId", spaceID}}),
                            spaces_internal::kTimeout);
  SpaceDetail detail = SpaceDetail::read(answer);
  // An answer about another space is the server's fault, not a broken rule of ours.
  if (detail.id != spaceID) throw reading::refuse("velto_space_show", "id", "the space asked for");
  return detail;
}

}  // namespace velto
