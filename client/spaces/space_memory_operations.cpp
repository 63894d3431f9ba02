// The operations of SpacesAPI on the person's memory in a space and on memory asks.
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/server_refusal.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_memory.h"
#include "client/spaces/spaces_api.h"

namespace velto {

using reading::hasCharacters;
using spaces_internal::kTimeout;

// Each operation checks its ids, calls one tool with the shared timeout and reads the answer into
// a value. Showing and setting memory share SpaceMemory::read, which never fails, while an ask can
// be refused after it arrives.
SpaceMemory SpacesAPI::memory(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_space_memory_show", JSONValue(JSONValue::Object{{"spaceId", spaceID}}), kTimeout);
  return SpaceMemory::read(answer);
}

SpaceMemory SpacesAPI::setMemory(const std::string& spaceID, bool inSpace) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  JSONValue::Object input{{"spaceId", spaceID}};
  // "remove" is sent just for taking memory out; putting it in sends the space id alone, with no
  // "remove": false.
  if (!inSpace) input.insertOrAssign("remove", true);
  const auto answer =
      tools.call<JSONValue>("velto_space_memory_set", JSONValue(std::move(input)), kTimeout);
  // The result comes from the answer, not from the inSpace argument, so a caller sees the state
  // the server reports even where it differs from the one asked for.
  return SpaceMemory::read(answer);
}

SpaceMemoryAsk SpacesAPI::memoryAsk(const std::string& spaceID, const std::string& requestID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  VELTO_REQUIRE(isID(requestID) && hasCharacters(requestID, 1, 40),
                       "an ask is named by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_space_memory_ask_show",
      JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"requestId", requestID}}), kTimeout);
  auto ask = SpaceMemoryAsk::read(answer["ask"]);
  // An answer without an "id", "spaceId" or "status" text ends here, so the comparison below has
  // an ask to look at.
  if (!ask) throw VeltoError::unreadable("velto_space_memory_ask_show");
  // An answer about another ask, or of another space, is the server's fault, not a broken
  // rule of ours.
  if (ask->id != requestID || ask->spaceID != spaceID) {
    throw reading::refuse("velto_space_memory_ask_show", "ask", "the ask asked for, of that space");
  }
  return std::move(*ask);
}

}  // namespace velto
