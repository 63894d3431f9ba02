#include "client/conversations/work_delivery.h"

#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"

namespace velto {

using conversations_internal::firstPresent;
using conversations_internal::isOneOf;

namespace {

std::optional<std::string> uuidText(JSONValueRef value) {
  const auto text = JSONValue::readText(value);
  if (!text) return std::nullopt;
  return uuidStringOrNil(*text);
}

}  // namespace

std::optional<WorkDelivery> WorkDelivery::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto state = JSONValue::readText(json["state"]);
  if (!state || !isOneOf(states, *state)) return std::nullopt;

  WorkDelivery delivery;
  delivery.state = std::move(*state);
  delivery.id = uuidText(json["id"]);
  delivery.retryable = json["retryable"].boolValue() == true && delivery.id.has_value();
  delivery.terminal = json["terminal"].boolValue();
  const auto flag = [&](std::string_view camel, std::string_view snake) {
    return firstPresent(json, camel, snake).boolValue();
  };
  delivery.returnedToParent = flag("returnedToParent", "returned_to_parent").value_or(false);
  delivery.responseWithheld = flag("responseWithheld", "response_withheld").value_or(false);
  delivery.responseComplete = flag("responseComplete", "response_complete").value_or(false);
  delivery.recovered = json["recovered"].boolValue().value_or(false);
  delivery.taskComplete = flag("taskComplete", "task_complete");
  if (const auto text = firstPresent(json, "updatedAt", "updated_at").string()) {
    delivery.updatedAt = VeltoTime::date(*text);
  }
  delivery.messageID = uuidText(firstPresent(json, "messageId", "message_id"));
  return delivery;
}

}  // namespace velto
