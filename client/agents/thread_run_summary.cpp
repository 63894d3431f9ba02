/*
 * Turns the first run summary block of a message into a bounded value. A bad run id refuses the
 * whole block, while the other members fall back to none, the message text, a shorter list or
 * zero. filedTitle() then words the stored count for display.
 */
#include "client/agents/thread_run_summary.h"

#include <algorithm>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

using conversations_internal::firstPresent;

}  // namespace

std::optional<ThreadRunSummary> ThreadRunSummary::make(std::span<const JSONValue> blocks,
                                                       std::string_view text) {
  const auto block = std::find_if(blocks.begin(), blocks.end(), [](const JSONValue& value) {
    return value.object() != nullptr &&
           conversations_internal::isString(value["type"], "run_summary");
  });
  if (block == blocks.end()) return std::nullopt;
  const JSONValue& value = *block;
  auto cycle = reading::uuid(firstPresent(value, "cycle_id", "cycleId"));
  if (!cycle) return std::nullopt;

  ThreadRunSummary summary;
  summary.cycleID = std::move(*cycle);
  summary.agentID = reading::uuid(firstPresent(value, "agent_id", "agentId"));
  // The fallback is copied whole; the 600-character cut applies to the block's own text.
  summary.summary = reading::cutTrimmedText(value["summary"], 600).value_or(std::string(text));
  // The bound goes to the reader before the ids are checked, so a refused or repeated id shortens
  // the list.
  for (const JSONValue& item :
       JSONValue::readItems(firstPresent(value, "card_ids", "cardIds"), maxCardIDs)) {
    const auto id = item.string();
    if (!id || !agents_internal::isCardID(*id)) continue;
    // Keeps the first place of a repeated id: a, b, a gives a, b.
    if (std::find(summary.cardIDs.begin(), summary.cardIDs.end(), *id) == summary.cardIDs.end()) {
      summary.cardIDs.emplace_back(*id);
    }
  }
  summary.filedCount = reading::count(firstPresent(value, "filed_count", "filedCount"));
  VELTO_POST(summary.cardIDs.size() <= static_cast<std::size_t>(maxCardIDs),
             "a bounded summary");
  return summary;
}

std::string ThreadRunSummary::filedTitle() const {
  return "Filed without showing you (" + std::to_string(filedCount) + ")";
}

}  // namespace velto
