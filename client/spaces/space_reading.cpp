// The reading rules of the spaces area.
#include "client/spaces/space_reading.h"

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"

namespace velto {

// Turns loosely typed answer members into optionals: unusable text or a missing count becomes
// nullopt, while a negative count is raised, so -3 reads as 0 and stays distinct from none.
std::optional<std::string> identifierText(JSONValueRef json) {
  auto text = reading::displayText(json, 200);
  if (!text || text->find(' ') != std::string::npos) return std::nullopt;
  return text;
}

namespace space_reading {

std::optional<std::int64_t> countWhenGiven(JSONValueRef json) {
  const auto number = JSONValue::readInt(json);
  if (!number) return std::nullopt;
  return *number < 0 ? 0 : *number;
}

}  // namespace space_reading
}  // namespace velto
