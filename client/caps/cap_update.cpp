// CapsAPI::update: sends one CapChange for one cap, as a cap update or, for the rule that tells
// the person about each use, as a rule.
#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

#include "client/caps/caps_api.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;

// Compares the text itself, exactly and case-sensitively, since `period` is a string view and not
// a pointer.
bool isSpendPeriod(std::string_view period) {
  return std::any_of(CapChange::spendPeriods.begin(), CapChange::spendPeriods.end(),
                     [&](const char* known) { return period == known; });
}

// None becomes an explicit JSON null, so the key is still sent; for runs and turns it stands for
// "the usual".
JSONValue orNull(const std::optional<std::int64_t>& number) {
  return number ? JSONValue(*number) : JSONValue(nullptr);
}

// The one key and value of a change other than a rule, after its precondition.
std::pair<std::string, JSONValue> updateOf(const CapChange& change) {
  // The branch is picked at compile time for each alternative of the change, so every return must
  // fit the one pair type declared here.
  return std::visit(
      [](const auto& c) -> std::pair<std::string, JSONValue> {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CapChange::Rename>) {
          VELTO_REQUIRE(text::hasCharacterCount(c.handle, 1, 60), "a handle of 1 to 60 characters");
          return {"handle", c.handle};
        } else if constexpr (std::is_same_v<C, CapChange::SetAskBefore>) {
          return {"askBefore", rawValue(c.mode)};
        } else if constexpr (std::is_same_v<C, CapChange::FirstMessage>) {
          return {"askFirstMessage", c.ask};
        } else if constexpr (std::is_same_v<C, CapChange::SpendLimit>) {
          // A NaN or infinite amount cannot be written as JSON: it fails here too.
          VELTO_REQUIRE((!c.amount || (std::isfinite(*c.amount) && *c.amount >= 0)) &&
                                 text::characterCount(c.currency) == 3 && isSpendPeriod(c.period),
                             "an amount or none, a currency and a period");
          // A null removes the amount from the request, but the currency and period were still
          // checked above: a change without an amount needs both to be valid too.
          if (!c.amount) return {"spendLimit", nullptr};
          return {"spendLimit", JSONValue::Object{{"amount", *c.amount},
                                                  {"currency", c.currency},
                                                  {"period", c.period}}};
        } else if constexpr (std::is_same_v<C, CapChange::RunsPerHour>) {
          // None passes, 1 and 1000 pass, 0 and 1001 fail; zero is therefore no way to ask for
          // "the usual".
          VELTO_REQUIRE(!c.runs || (*c.runs >= 1 && *c.runs <= 1000),
                             "1 to 1,000 runs an hour, or the usual");
          return {"runsPerHour", orNull(c.runs)};
        } else if constexpr (std::is_same_v<C, CapChange::Turns>) {
          VELTO_REQUIRE(!c.turns || (*c.turns >= 1 && *c.turns <= 10000),
                             "1 to 10,000 turns, or the usual");
          return {"turns", orNull(c.turns)};
        } else if constexpr (std::is_same_v<C, CapChange::Extend>) {
          return {"extend", rawValue(c.span)};
        } else if constexpr (std::is_same_v<C, CapChange::UnlimitedTurns>) {
          // Shares the key "turns" with the numeric change above, which sends a number or null
          // there; this text is the third form the key can take.
          return {"turns", "unlimited"};
        } else if constexpr (std::is_same_v<C, CapChange::NoEnd>) {
          return {"expiresAt", nullptr};
        } else {
          // A new alternative added to CapChange without its own branch lands here and stops the
          // build, instead of being sent with an empty key.
          static_assert(std::is_same_v<C, CapChange::TellEachUse>);
          return {};  // sent as a rule, never here
        }
      },
      change.change);
}

}  // namespace

// Checks the id first, then the change's own rule, and only then makes its single call, so a
// broken precondition sends nothing. The answer is returned without a look at whether the change
// took effect.
JSONValue CapsAPI::update(const std::string& capId, const CapChange& change) const {
  VELTO_REQUIRE(text::hasCharacterCount(capId, 1, maxCapID), "a cap is named by its id");
  // This must come before updateOf, which gives an empty key and value for a TellEachUse. The rule
  // goes to another tool with a fixed action and effect, and returns from here.
  if (const auto* rule = std::get_if<CapChange::TellEachUse>(&change.change)) {
    VELTO_REQUIRE(text::hasCharacterCount(rule->words, 1, 2000) && text::hasCharacterCount(rule->summary, 1, 300),
                       "the person's words and the rule in a few words");
    const JSONValue input = JSONValue::Object{{"action", "create"},   {"effect", "watch"},
                                              {"capId", capId},       {"words", rule->words},
                                              {"summary", rule->summary}};
    return tools.call<JSONValue>("velto_rule_set", input, kTimeout);
  }
  // The checks of the change run inside this call, before the input is built. A Rename to "ana"
  // gives the key "handle" and the value "ana", so the input becomes {"capId": ..., "handle":
  // "ana"}.
  auto [key, value] = updateOf(change);
  JSONValue::Object input{{"capId", capId}};
  input.insertOrAssign(key, std::move(value));
  return tools.call<JSONValue>("velto_cap_update", JSONValue(std::move(input)), kTimeout);
}

}  // namespace velto
