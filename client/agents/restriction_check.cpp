/*
 * Reads one restriction check from JSON in a single pass: a bad id, state or words rejects it
 * whole, while the other members are optional.
 */
#include "client/agents/restriction_check.h"

#include <utility>

#include "client/core/answer_reading.h"

namespace velto {

std::optional<RestrictionCheck> RestrictionCheck::read(JSONValueRef value) {
  auto id = reading::stringOfLength(value["id"], 1, 64);
  const auto word = value["state"].string();
  // A state word without a raw value gives none, which rejects the check below.
  const auto state = word ? fromRawValue<State>(*word) : std::nullopt;
  auto words = reading::stringOfLength(value["words"], 1, 1200);
  if (!id || !state || !words) return std::nullopt;

  RestrictionCheck check{std::move(*id), *state, std::move(*words),
                         reading::string(value["computer"]), reading::string(value["harness"]),
                         reading::string(value["model"]), {}};
  for (const JSONValue& tool : reading::items(value["extraTools"])) {
    // Counts names kept, not elements seen, so elements that aren't strings use up none of the
    // eight places.
    if (check.extraTools.size() == maxExtraTools) break;
    if (auto name = reading::string(tool)) check.extraTools.push_back(std::move(*name));
  }
  return check;
}

}  // namespace velto
