/*
 * Filters a run's feed down to usable events, then keeps the newest of them and numbers them
 * afresh.
 */
#include "client/agents/agent_run_live.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

AgentRunLive AgentRunLive::read(JSONValueRef value) {
  AgentRunLive live;
  std::vector<Event> kept;
  for (const JSONValue& item : JSONValue::readItems(value["events"], readBound)) {
    const bool assistant = conversations_internal::isString(item["kind"], "assistant");
    if (!assistant && !conversations_internal::isString(item["kind"], "activity")) continue;
    auto text = reading::trimmedText(item["text"], 1000);
    if (!text) continue;
    kept.push_back(Event{0, assistant, std::move(*text)});
  }
  // The cut comes after the filter, so unusable elements take no places: 45 kept events give a
  // skip of 5, and kept[5] becomes event 0. Comparing first keeps the unsigned subtraction from
  // wrapping below 40.
  const std::size_t skip = kept.size() > maxEvents ? kept.size() - maxEvents : 0;
  for (std::size_t i = skip; i < kept.size(); ++i) {
    kept[i].id = static_cast<std::int64_t>(i - skip);
    live.events.push_back(std::move(kept[i]));
  }
  live.dropped = reading::count(value["dropped"]);
  VELTO_POST(live.events.size() <= maxEvents, "a bounded view");
  return live;
}

}  // namespace velto
