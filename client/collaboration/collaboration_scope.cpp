/*
 * Builds, checks, writes and reads scopes. The reader takes the same member names that the wire
 * form writes and ends with the validity rule, whereas the builders do not check, so a scope built
 * in code may be invalid until valid() is asked. Space ids are lower-cased on both paths, which
 * keeps equality and hashing consistent.
 */
#include "client/collaboration/collaboration_scope.h"

#include <optional>
#include <utility>

#include "client/collaboration/internal/collaboration_reading.h"
#include "client/core/id_checks.h"
#include "client/world/world_id.h"

namespace velto {

CollaborationScope CollaborationScope::space(std::string sharedID) {
  if (auto lowered = lowercasedUUID(sharedID)) sharedID = std::move(*lowered);
  return {Kind::space, std::move(sharedID)};
}

CollaborationScope CollaborationScope::cap(std::string capID) { return {Kind::cap, std::move(capID)}; }

bool CollaborationScope::valid() const {
  switch (kind) {
    case Kind::space:
      return isUUIDString(id);
    case Kind::cap:
      return WorldID::ulid(id);
    case Kind::fleet:
      break;
  }
  return true;
}

JSONValue CollaborationScope::wire() const {
  JSONValue::Object object;
  switch (kind) {
    case Kind::space:
      object.insertOrAssign("kind", "space");
      object.insertOrAssign("sharedId", id);
      break;
    case Kind::cap:
      object.insertOrAssign("kind", "cap");
      object.insertOrAssign("capId", id);
      break;
    case Kind::fleet:
      object.insertOrAssign("kind", "fleet");
      break;
  }
  return JSONValue(std::move(object));
}

CollaborationScope CollaborationScope::read(JSONValueRef value) {
  const auto kind = value["kind"].string();
  std::optional<CollaborationScope> scope;
  // A missing kind equals none of the three names, so the scope stays empty and is refused at the
  // end.
  if (kind == "fleet") {
    scope = fleet();
  } else if (kind == "space") {
    if (const auto shared = value["sharedId"].string()) {
      // Unlike space(), which keeps other text as given, this leaves the scope empty when the
      // shared id is not a UUID.
      if (auto lowered = lowercasedUUID(*shared)) scope = CollaborationScope{Kind::space, std::move(*lowered)};
    }
  } else if (kind == "cap") {
    if (const auto capID = value["capId"].string()) scope = cap(std::string(*capID));
  }
  if (!scope || !scope->valid()) collaboration_internal::unreadable("collaboration scope");
  return std::move(*scope);
}

}  // namespace velto

// Uses both fields that equality compares, so equal scopes hash alike. For a space the kind number
// is 1, so 64 is added to the id's hash with the constant, and the sum is then XORed with 1.
std::size_t std::hash<velto::CollaborationScope>::operator()(
    const velto::CollaborationScope& scope) const noexcept {
  const auto number = static_cast<std::size_t>(scope.kind);
  return number ^ (std::hash<std::string>{}(scope.id) + 0x9e3779b97f4a7c15u + (number << 6));
}
