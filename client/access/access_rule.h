// AccessRule: one standing access rule of the person (as said, in plain words, what it
// covers and how often it was used), the change that can be made to it, and its reader.
//
// Not the operations that list and change rules (VeltoAccessAPI, velto_access_api.h).
#ifndef VELTO_CLIENT_ACCESS_ACCESS_RULE_H_
#define VELTO_CLIENT_ACCESS_ACCESS_RULE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// The change that can be made to a standing rule (`delete` is a C++ keyword: that case is
// `remove`, sent as "delete").
enum class AccessRuleChange { pause, resume, remove };

template <>
struct RawValues<AccessRuleChange> {
  static constexpr std::array values{
      RawCase{AccessRuleChange::pause, "pause"},
      RawCase{AccessRuleChange::resume, "resume"},
      RawCase{AccessRuleChange::remove, "delete"},
  };
};

// One standing rule. A value; equality member by member; identified by `id`; safe to share
// between threads. Lengths are in characters.
struct AccessRule {
  // The length of a rule's id.
  static constexpr std::size_t idLength = 26;

  // 26 ASCII digits and capital letters.
  std::string id;
  // The rule in plain words: 1 to 400 characters.
  std::string plain;
  // The rule as the person said it: 1 to 2,000 characters.
  std::string words;
  std::optional<Date> saidAt;
  // Who made the rule: at most 80 characters, possibly empty.
  std::string madeBy;
  // What the rule covers: at most 1,000 characters, possibly empty.
  std::string covers;
  // How often the rule was used; never negative.
  std::int64_t uses = 0;
  bool paused = false;

  // Whether `id` has exactly 26 characters, each an ASCII digit or capital letter.
  [[nodiscard]] static bool isID(std::string_view id);

  // The rule of an object whose "id" passes isID, with a "plain" of at most 400 characters
  // and "words" of at most 2,000; none otherwise. "saidAt" is read when a readable time in
  // a string; "madeBy" is cut to 80 and "coversWords" to 1,000 (empty when missing);
  // "uses" is a whole JSON number below 9e15, 0 for anything else or a negative number;
  // "paused" is a boolean or false. Never fails.
  [[nodiscard]] static std::optional<AccessRule> read(JSONValueRef json);

  friend bool operator==(const AccessRule&, const AccessRule&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_ACCESS_RULE_H_
