/*
 * Reads one space entry from JSON, giving none unless both id and name read.
 */
#include "client/access/access_space.h"

#include <utility>

#include "client/core/answer_reading.h"

namespace velto {

std::optional<AccessSpace> AccessSpace::read(JSONValueRef json) {
  constexpr std::size_t kLongestID = 200;
  auto id = reading::displayText(json["id"], kLongestID);
  if (!id) return std::nullopt;
  auto name = JSONValue::readText(json["name"]);
  if (!name) return std::nullopt;
  // The two flags are both booleans in member order, so swapping them would compile unnoticed.
  return AccessSpace{std::move(*id), std::move(*name), reading::flag(json["canAsk"]),
                     reading::flag(json["switchable"])};
}

}  // namespace velto
