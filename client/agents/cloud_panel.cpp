/*
 * Fills a cloud panel from JSON one field at a time, with no field able to refuse the whole. A
 * value that is missing, of the wrong type or out of bounds leaves its own field at the default or
 * none, and the rest still read. The coding sessions take a second step that removes repeated fact
 * keys.
 */
#include "client/agents/cloud_panel.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"

namespace velto {
namespace {

// The string of `json` when it is one of `known`, as sent; else `otherwise`.
std::string oneOf(JSONValueRef json, std::initializer_list<std::string_view> known, std::string_view otherwise) {
  // The match is exact, letter case included, so "ON" gives the fallback.
  if (const auto text = json.string()) {
    for (const std::string_view word : known) {
      if (*text == word) return std::string(word);
    }
  }
  return std::string(otherwise);
}

std::optional<CloudPanel::Session> sessionOf(const JSONValue& json) {
  auto factKey = reading::trimmedText(json["factKey"], 300);
  if (json.object() == nullptr || !factKey) return std::nullopt;
  // The label may copy the fact key, so it has to be made before the key is moved into the session
  // below.
  std::string label = reading::trimmedText(json["label"], 300).value_or(*factKey);
  return CloudPanel::Session{std::move(*factKey), std::move(label)};
}

}  // namespace

CloudPanel CloudPanel::read(JSONValueRef json) {
  CloudPanel panel;
  // The fallback is not among the known words, so "off" as sent and an unknown word end up the
  // same.
  panel.state = oneOf(json["state"], {"on", "signed_out"}, "off");
  panel.choice = oneOf(json["choice"], {"on", "off"}, "default");
  panel.offered = reading::flag(json["offered"]);
  panel.model = reading::trimmedText(json["model"], 120);
  panel.providers = JSONValue::readStrings(json["providers"], 10, 120);
  panel.answering = oneOf(json["answering"], {"machine", "cloud"}, "waiting");
  panel.waitingReason = reading::trimmedText(json["waitingReason"], 40);
  panel.machinesOnline = reading::count(json["machinesOnline"]);
  panel.machines = reading::count(json["machines"]);
  panel.answeredToday = reading::count(json["today"]["answered"]);
  panel.limitToday = reading::count(json["today"]["limit"]);
  // Zero is kept as an amount spent; a negative number leaves the field none.
  if (const auto spent = json["spentUsd"].number(); spent && *spent >= 0) panel.spentUSD = *spent;
  panel.spentDays = reading::count(json["spentDays"]);
  panel.readinessReason = reading::trimmedText(json["readiness"]["reason"], 40);
  panel.nativeSession = reading::trimmedText(json["nativeSession"], 300);
  // Keeps two cases apart: an empty array gives an empty list, anything but an array gives none.
  if (json["nativeSessions"].array() != nullptr) {
    auto sessions = reading::records(json["nativeSessions"], 100, &sessionOf);
    // Runs after the bound of 100, so repeats use up places: keys a, b, a give two sessions.
    agents_internal::keepEachOnce(sessions, [](const Session& s) -> const std::string& { return s.factKey; });
    panel.nativeSessions = std::move(sessions);
  }
  return panel;
}

}  // namespace velto
