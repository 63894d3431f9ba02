// RestrictionCheck: one check the server runs of a computer's coding harness (Claude Code or
// Codex) and a model: where it stands and what it says to the person.
//
// Not the operations that start or read a check (AgentsAPI::restrictionCheck).
#ifndef VELTO_CLIENT_AGENTS_RESTRICTION_CHECK_H_
#define VELTO_CLIENT_AGENTS_RESTRICTION_CHECK_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// One restriction check, identified by `id`. A value; equality member by member.
struct RestrictionCheck {
  enum class State { checking, passed, failed, unavailable };

  // 1 to 64 characters.
  std::string id;
  State state = State::checking;
  // 1 to 1200 characters, as sent.
  std::string words;
  std::optional<std::string> computer;
  std::optional<std::string> harness;
  std::optional<std::string> model;
  // At most maxExtraTools.
  std::vector<std::string> extraTools;

  static constexpr std::size_t maxExtraTools = 8;

  // The check of a JSON object whose "id" is a string of 1 to 64 characters, "state" one of
  // the raw values and "words" a string of 1 to 1200 characters (not trimmed); none
  // otherwise. "computer", "harness" and "model" when strings; the first 8 strings among
  // the elements of an "extraTools" array.
  [[nodiscard]] static std::optional<RestrictionCheck> read(JSONValueRef value);

  friend bool operator==(const RestrictionCheck&, const RestrictionCheck&) = default;
};

template <>
struct RawValues<RestrictionCheck::State> {
  using T = RestrictionCheck::State;
  static constexpr std::array values{RawCase{T::checking, "checking"}, RawCase{T::passed, "passed"},
                                     RawCase{T::failed, "failed"},
                                     RawCase{T::unavailable, "unavailable"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_RESTRICTION_CHECK_H_
