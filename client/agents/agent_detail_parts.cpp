/*
 * Turns loosely typed JSON members into small typed records, and rewrites a key into its
 * snake_case form. Each read looks up what it needs, trims or bounds it, and gives none when the
 * record would lack what makes it useful; a skill is looser and needs only an object. The reads
 * share no state and may be called in any order.
 */
#include "client/agents/agent_detail_parts.h"

#include <algorithm>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// Whether the one scalar `scalar` (its UTF-8 text) changes when lower-cased: an upper-case
// or title-case letter.
bool isUpperCase(std::string_view scalar) { return text::lowercased(scalar) != scalar; }

}  // namespace

std::string snakeCaseKey(std::string_view key) {
  std::string out;
  out.reserve(key.size() + 4);
  bool upperLeft = false;
  for (std::size_t at = 0; at < key.size();) {
    // At least one byte is taken each turn, so the loop ends even when decodeScalar gives a length
    // of 0.
    const std::size_t next = at + std::max<std::size_t>(text::decodeScalar(key, at).length, 1);
    const std::string_view scalar = key.substr(at, next - at);
    if (isUpperCase(scalar)) {
      // Each upper-case letter gets its own underscore, so a run of capitals is split: "maxURL"
      // gives "max_u_r_l".
      out += '_';
      const std::string lower = text::lowercased(scalar);
      out += lower;
      // Tests the lowered text once more, as a letter whose lower-case form would itself change
      // when lowered breaks the postcondition.
      upperLeft = upperLeft || isUpperCase(lower);
    } else {
      out += scalar;
    }
    at = next;
  }
  VELTO_POST(!upperLeft, "a snake_case key");
  return out;
}

std::optional<AgentCadence> AgentCadence::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  AgentCadence cadence{reading::trimmedText(value["rrule"]), reading::string(value["tzMode"]),
                       reading::string(value["zone"]), reading::trimmedText(value["words"])};
  // Blank text has already become none here, so an object with a blank "rrule", no "words" and a
  // "zone" gives no cadence.
  if (!cadence.rrule && !cadence.words) return std::nullopt;
  return cadence;
}

std::optional<AgentSkill> AgentSkill::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  return AgentSkill{value["version"].intValue(), reading::trimmedText(value["skillName"]),
                    reading::trimmedText(value["description"]),
                    reading::trimmedText(value["git"]["repo"])};
}

std::optional<AgentBudgetUse> AgentBudgetUse::read(JSONValueRef value) {
  const auto used = value["used"].intValue();
  const auto cap = value["cap"].intValue();
  // Refusing a cap below 1 keeps the record's rule that fraction divides by. With a cap of 10, a
  // "used" of -3 becomes 0 of 10.
  if (!used || !cap || *cap < 1) return std::nullopt;
  return AgentBudgetUse{std::max<std::int64_t>(*used, 0), *cap};
}

double AgentBudgetUse::fraction() const {
  // The members are open to change after read, so the cap is tested again before the division.
  if (cap < 1) return 0;
  // Both sides are converted first, since whole-number division would lose the fraction: 3 of 4
  // gives 0.75, and 12 of 10 gives 1.0.
  return std::min(static_cast<double>(used) / static_cast<double>(cap), 1.0);
}

std::optional<AgentProgress> AgentProgress::read(JSONValueRef value) {
  const auto state = reading::stringOfLength(value["state"], 1, reading::kAnyLength);
  auto summary = reading::trimmedText(value["summary"]);
  if (!state || !summary) return std::nullopt;
  return AgentProgress{*state, std::move(*summary), reading::flag(value["needsOwner"]),
                       agents_internal::agentTimeOf(value["nextAt"])};
}

}  // namespace velto
