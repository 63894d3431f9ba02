/*
 * Reads staff delivery facts along one path: byMessage() calls read() for each entry, read() picks
 * out the delivery object, and readDelivery() fills the fields independently of each other. The
 * reader of own messages calls readDelivery() directly, so both routes apply the same rule to the
 * pause page.
 */
#include "client/conversations/thread_message_own_facts.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"

namespace velto {

using conversations_internal::firstPresent;

namespace {

constexpr std::string_view kAgentsPage = "/agents";

}  // namespace

std::optional<ThreadMessageOwnFacts> ThreadMessageOwnFacts::read(JSONValueRef json) {
  // Only a non-object gives none. An object without a delivery gives facts with every field unset,
  // and so still gets an entry in byMessage().
  if (json.object() == nullptr) return std::nullopt;
  return readDelivery(firstPresent(json, "staffDelivery", "staff_delivery"));
}

ThreadMessageOwnFacts ThreadMessageOwnFacts::readDelivery(JSONValueRef delivery) {
  ThreadMessageOwnFacts facts;
  facts.staffDelivery = JSONValue::readText(delivery["words"]);
  facts.staffDeliveryState = JSONValue::readText(delivery["state"]);
  facts.staffDeliveryDisposition = JSONValue::readText(delivery["disposition"]);
  facts.staffDeliveryHandling = JSONValue::readText(delivery["handling"]);
  facts.staffCard = reading::uuid(firstPresent(delivery, "card_id", "cardId"));

  const auto url = firstPresent(delivery, "pause_control", "pauseControl")["url"].string();
  if (url) {
    const auto agent = reading::uuid(firstPresent(delivery, "agent_id", "agentId"));
    // The match is exact: for a delivery with agent id X, "/agents/X" passes and "/agents/Y" does
    // not. Without a readable agent id only the bare page can match.
    if (*url == kAgentsPage || (agent && *url == std::string(kAgentsPage) + "/" + *agent)) {
      facts.staffPausePage = std::string(*url);
    }
  }
  return facts;
}

std::map<std::string, ThreadMessageOwnFacts> ThreadMessageOwnFacts::byMessage(
    JSONValueRef messages) {
  std::map<std::string, ThreadMessageOwnFacts> result;
  for (const auto& [key, value] :
       reading::members(messages, static_cast<std::int64_t>(maximumEntries))) {
    if (auto facts = read(value)) result.insert_or_assign(text::lowercased(key), std::move(*facts));
  }
  return result;
}

}  // namespace velto
