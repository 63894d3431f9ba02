/*
 * Finds the first failure block among a message's content blocks and turns it into an alert, or
 * into nothing if a required member is bad. The state table serves twice: it decides which states
 * the reader accepts and supplies the label shown later.
 */
#include "client/conversations/thread_operational_alert.h"

#include <algorithm>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::isString;

namespace {

const ThreadOperationalAlert::StateLabel* findState(std::string_view state) {
  const auto& states = ThreadOperationalAlert::states;
  // The result points into the static table, so it stays valid after the call; null means the
  // state is not listed.
  const auto* found = std::find_if(states.begin(), states.end(),
                                   [&](const auto& entry) { return entry.state == state; });
  return found == states.end() ? nullptr : found;
}

std::optional<ThreadOperationalAlert> readBlock(const JSONValue& block) {
  auto subject = reading::displayText(block["subject"], ThreadOperationalAlert::maximumSubject);
  if (!subject) return std::nullopt;
  const JSONValueRef alert = block["alert"];
  auto state = JSONValue::readText(alert["state"]);
  if (!state || findState(*state) == nullptr) return std::nullopt;
  // A time or summary that does not read just stays empty; only subject and state can refuse the
  // alert.
  ThreadOperationalAlert result{std::move(*subject), std::move(*state), reading::time(alert["at"]),
                                JSONValue::readText(alert["summary"])};
  VELTO_POST(!result.subject.empty() && !result.label().empty(),
             "the retained alert has an identity and explicit status");
  return result;
}

}  // namespace

bool ThreadOperationalAlert::active() const { return state == "delayed" || state == "needs_you"; }

std::string_view ThreadOperationalAlert::label() const {
  // An alert not built by read() can hold an unlisted state, hence the fallback.
  const auto* found = findState(state);
  return found == nullptr ? clearedLabel : found->label;
}

std::optional<ThreadOperationalAlert> ThreadOperationalAlert::read(
    std::span<const JSONValue> blocks) {
  for (const JSONValue& block : blocks) {
    if (block.object() == nullptr || !isString(block["type"], "staff_item") ||
        !isString(block["kind"], "failure")) {
      continue;
    }
    // The first match settles the answer even when it does not read; a later valid failure block
    // is not tried.
    return readBlock(block);
  }
  return std::nullopt;
}

}  // namespace velto
