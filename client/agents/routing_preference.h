// RoutingPreference: which of the person's computers, and which coding tool on it, takes
// the work of a repository; with the table of tools a preference may name, the list reader
// and the sentence that says a preference.
//
// Not the operations (AgentsAPI::routing and removeRouting).
#ifndef VELTO_CLIENT_AGENTS_ROUTING_PREFERENCE_H_
#define VELTO_CLIENT_AGENTS_ROUTING_PREFERENCE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// Where the work of one repository goes. A value; equality field by field.
struct RoutingPreference {
  // As sent, at most 300 characters; empty means any work.
  std::string repository;
  // A UUID, lower-cased.
  std::string deviceID;
  // A key of harnessNames.
  std::optional<std::string> harness;

  // The coding tools a preference may name, and how each is shown.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> harnessNames{{
      {"codex", "Codex"},
      {"claude", "Claude Code"},
      {"kimi", "Kimi"},
      {"opencode", "OpenCode"},
      {"antigravity", "Antigravity"},
      {"muse", "Muse"},
  }};
  // The most preferences read.
  static constexpr std::int64_t maxListed = 50;

  // The preferences of an answer's "preferences" array (anything else gives none): among
  // its first 50 elements, the objects whose "repository" is a string of at most 300
  // characters and whose "deviceId" is a UUID; a "harness" outside harnessNames is left
  // out. Reports the postcondition "a bounded list".
  [[nodiscard]] static std::vector<RoutingPreference> list(JSONValueRef answer);

  // The preference in words: "<repository> work" (or "Any work"), " runs ", "with <tool> "
  // when the harness is in the table, and "on <computer>". Reports the precondition "a
  // computer's name" (not empty) and says it all the same.
  //   words({"site", id, "claude"}, "Studio") -> "site work runs with Claude Code on Studio"
  [[nodiscard]] static std::string words(const RoutingPreference& preference, std::string_view computer);

  friend bool operator==(const RoutingPreference&, const RoutingPreference&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_ROUTING_PREFERENCE_H_
