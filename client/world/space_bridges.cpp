/*
 * Reads the bridges of a space from JSON and carries on past unusable parts: a bad project entry
 * gives none from bridgeOf, and a bad weight under no project becomes 0. A value that is not an
 * object is the exception and throws.
 */
#include "client/world/space_bridges.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/world/world_filing_id.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// A weight from 0 to 1: a finite number not above 1.000001 (kept at most 1), else none.
std::optional<double> weightOf(JSONValueRef value) {
  const auto number = value.number();
  // NaN would slip past both comparisons, hence the finite check. 1.0000005 passes and is kept as
  // 1; 1.01 gives none.
  if (!number || !std::isfinite(*number) || *number < 0 || *number > 1.000001) return std::nullopt;
  return std::min(*number, 1.0);
}

std::optional<SpaceBridges::Bridge> bridgeOf(const JSONValue& value) {
  if (value.object() == nullptr) return std::nullopt;
  const auto raw = value["projectId"].string();
  if (!raw) return std::nullopt;
  // "abc" becomes "project:abc", and an id that has the prefix keeps it once. The id rule below
  // then judges the full form.
  const std::string id =
      raw->starts_with("project:") ? std::string(*raw) : "project:" + std::string(*raw);
  const auto weight = weightOf(value["weight"]);
  if (!WorldFilingID::project(id) || !weight) return std::nullopt;
  return SpaceBridges::Bridge{id, *weight, reading::count(value["bursts"]),
                              reading::flag(value["named"])};
}

}  // namespace

SpaceBridges SpaceBridges::read(const JSONValue& value) {
  if (value.object() == nullptr) throw VeltoError::unreadable("bridges");
  SpaceBridges out;
  out.filed = reading::count(value["filed"]);
  out.projects = reading::records(value["projects"], maxProjects, &bridgeOf);
  // A missing weight and a weight of 0 look the same afterwards.
  out.noProject = weightOf(value["noProject"]["weight"]).value_or(0);
  VELTO_ENSURE(out.projects.size() <= static_cast<std::size_t>(maxProjects), "a bounded list");
  return out;
}

}  // namespace velto
