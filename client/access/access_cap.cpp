/*
 * Reads one cap from JSON: a missing id or label rejects the whole entry, while an unreadable note
 * or time only leaves that member empty.
 */
#include "client/access/access_cap.h"

#include <utility>

#include "client/core/answer_reading.h"

namespace velto {

std::optional<AccessCap> AccessCap::read(JSONValueRef json) {
  auto id = JSONValue::readText(json["id"]);
  auto label = JSONValue::readText(json["label"]);
  if (!id || !label) return std::nullopt;
  return AccessCap{std::move(*id), std::move(*label), JSONValue::readText(json["note"]),
                   reading::time(json["expiresAt"])};
}

}  // namespace velto
