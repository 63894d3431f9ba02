/*
 * Reads routing preferences out of an answer's JSON and puts one into words. Both directions use
 * the same lookup in the tool table: reading drops a harness the table lacks, and the sentence
 * takes the shown name from it, so a preference built elsewhere with an unknown harness is said
 * without a tool.
 */
#include "client/agents/routing_preference.h"

#include <algorithm>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

std::optional<std::string_view> shownName(std::string_view harness) {
  for (const auto& [key, name] : RoutingPreference::harnessNames) {
    if (key == harness) return name;
  }
  return std::nullopt;
}

std::optional<RoutingPreference> preferenceOf(const JSONValue& json) {
  auto repository = reading::stringOfLength(json["repository"], 0, 300);
  auto deviceID = reading::lowercasedUUIDAsSent(json["deviceId"]);
  // An empty repository passes, as the length range starts at 0; words() says it as "Any work".
  if (json.object() == nullptr || !repository || !deviceID) return std::nullopt;
  std::optional<std::string> harness = reading::string(json["harness"]);
  // An unknown harness costs just this field; the repository and device still make a preference.
  if (harness && !shownName(*harness)) harness.reset();
  return RoutingPreference{std::move(*repository), std::move(*deviceID), std::move(harness)};
}

}  // namespace

std::vector<RoutingPreference> RoutingPreference::list(JSONValueRef answer) {
  auto preferences = reading::records(answer["preferences"], maxListed, &preferenceOf);
  (void)VELTO_POST(preferences.size() <= static_cast<std::size_t>(maxListed), "a bounded list");
  return preferences;
}

std::string RoutingPreference::words(const RoutingPreference& preference, std::string_view computer) {
  (void)VELTO_PRE(!computer.empty(), "a computer's name");
  std::string words = preference.repository.empty() ? "Any work" : preference.repository + " work";
  words += " runs ";
  if (preference.harness) {
    if (const auto name = shownName(*preference.harness)) words += "with " + std::string(*name) + " ";
  }
  words += "on ";
  words += computer;
  return words;
}

}  // namespace velto
