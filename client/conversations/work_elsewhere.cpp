/*
 * Makes the id and name of a computer in two ways: make() checks values the caller already holds
 * by contract, while read() takes JSON and answers none when either part fails.
 */
#include "client/conversations/work_elsewhere.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

WorkElsewhere WorkElsewhere::make(std::string_view deviceID, std::string label) {
  VELTO_PRE(isUUIDString(deviceID) && reading::hasCharacters(label, 1, maximumLabel),
            "a computer and its name");
  // Equality compares the id as plain text, so lower-casing lets one id written in two cases count
  // as the same computer.
  return WorkElsewhere{text::lowercased(deviceID), std::move(label)};
}

std::optional<WorkElsewhere> WorkElsewhere::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto deviceID = reading::uuid(json["deviceId"]);
  auto label = reading::displayText(json["label"], maximumLabel);
  if (!deviceID || !label) return std::nullopt;
  return WorkElsewhere{std::move(*deviceID), std::move(*label)};
}

}  // namespace velto
