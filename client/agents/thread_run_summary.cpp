#include "client/agents/thread_run_summary.h"

#include <algorithm>
#include <utility>

#include "client/agents/internal/run_json.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using conversations_internal::firstPresent;

bool isCardID(std::string_view id) {
  return !id.empty() && id.find(' ') == std::string_view::npos &&
         agents_internal::hasCharacters(id, 1, 210);
}

}  // namespace

std::optional<ThreadRunSummary> ThreadRunSummary::make(std::span<const JSONValue> blocks,
                                                       std::string_view text) {
  const auto block = std::find_if(blocks.begin(), blocks.end(), [](const JSONValue& value) {
    return value.object() != nullptr &&
           conversations_internal::isString(value["type"], "run_summary");
  });
  if (block == blocks.end()) return std::nullopt;
  const JSONValue& value = *block;
  auto cycle = agents_internal::uuidID(firstPresent(value, "cycle_id", "cycleId"));
  if (!cycle) return std::nullopt;

  ThreadRunSummary summary;
  summary.cycleID = std::move(*cycle);
  summary.agentID = agents_internal::uuidID(firstPresent(value, "agent_id", "agentId"));
  std::string_view words;
  if (const auto given = value["summary"].string()) {
    words = text::prefixCharacters(text::trimmed(*given), 600);
  }
  summary.summary = std::string(words.empty() ? text : words);
  for (const JSONValue& item :
       JSONValue::readItems(firstPresent(value, "card_ids", "cardIds"), maxCardIDs)) {
    const auto id = item.string();
    if (!id || !isCardID(*id)) continue;
    if (std::find(summary.cardIDs.begin(), summary.cardIDs.end(), *id) == summary.cardIDs.end()) {
      summary.cardIDs.emplace_back(*id);
    }
  }
  summary.filedCount = agents_internal::countOf(firstPresent(value, "filed_count", "filedCount"))
                           .value_or(0);
  VELTO_POST(summary.cardIDs.size() <= static_cast<std::size_t>(maxCardIDs),
             "a bounded summary");
  return summary;
}

std::string ThreadRunSummary::filedTitle() const {
  return "Filed without showing you (" + std::to_string(filedCount) + ")";
}

}  // namespace velto
