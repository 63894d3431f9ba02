/*
 * Turns the JSON of one delivery into a WorkDelivery in a single pass. Only an object with a known
 * state gives a value; a flaw in another member costs just that member, which becomes none or
 * false.
 */
#include "client/conversations/work_delivery.h"

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"

namespace velto {

using conversations_internal::firstPresent;
using conversations_internal::isOneOf;
using conversations_internal::uuidKeepingCase;

std::optional<WorkDelivery> WorkDelivery::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto state = JSONValue::readText(json["state"]);
  if (!state || !isOneOf(states, *state)) return std::nullopt;

  WorkDelivery delivery;
  delivery.state = std::move(*state);
  delivery.id = uuidKeepingCase(json["id"]);
  // Relies on the id read just above, so the id has to be set first: a true "retryable" without a
  // usable id ends as false.
  delivery.retryable = reading::flag(json["retryable"]) && delivery.id.has_value();
  delivery.terminal = json["terminal"].boolValue();
  const auto flag = [&](std::string_view camel, std::string_view snake) {
    return firstPresent(json, camel, snake).boolValue();
  };
  // These three turn a missing or non-boolean flag into false, while terminal and taskComplete
  // stay optional and keep unknown apart from false.
  delivery.returnedToParent = flag("returnedToParent", "returned_to_parent").value_or(false);
  delivery.responseWithheld = flag("responseWithheld", "response_withheld").value_or(false);
  delivery.responseComplete = flag("responseComplete", "response_complete").value_or(false);
  delivery.recovered = reading::flag(json["recovered"]);
  delivery.taskComplete = flag("taskComplete", "task_complete");
  delivery.updatedAt = reading::time(firstPresent(json, "updatedAt", "updated_at"));
  delivery.messageID = uuidKeepingCase(firstPresent(json, "messageId", "message_id"));
  return delivery;
}

}  // namespace velto
