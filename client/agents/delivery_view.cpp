/*
 * Reads a delivery summary whose total is the only required member. Items, lines and refusals each
 * pass through a small element reader that returns none for an unusable element, which drops it
 * from its list without refusing the view.
 */
#include "client/agents/delivery_view.h"

#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"

namespace velto {
namespace {

std::optional<DeliveryItem> itemOf(const JSONValue& json) {
  auto words = reading::trimmedText(json["words"], 2000);
  if (json.object() == nullptr || !words) return std::nullopt;
  // Only the words are required; an item without a message id or session key is still kept.
  return DeliveryItem{reading::trimmedText(json["messageId"], 200), reading::trimmedText(json["sessionKey"], 1000),
                      reading::count(json["open"]), std::move(*words), reading::flag(json["canDrop"])};
}

std::optional<DeliveryView::Refusal> refusalOf(const JSONValue& json) {
  auto reason = reading::trimmedText(json["reason"], 200);
  if (json.object() == nullptr || !reason) return std::nullopt;
  return DeliveryView::Refusal{std::move(*reason), reading::count(json["count"])};
}

std::optional<std::string> lineOf(const JSONValue& json) { return reading::stringOfLength(json, 1, 4000); }

}  // namespace

std::optional<DeliveryView> DeliveryView::read(JSONValueRef json) {
  const auto total = reading::whole(json["total"]);
  if (json.object() == nullptr || !total) return std::nullopt;
  DeliveryView view;
  view.total = *total;
  // The total has been checked by now, so the fallback title can be built from it: a total of 3
  // gives "3" followed by `titleTail`.
  view.title = reading::trimmedText(json["title"], 300).value_or(std::to_string(*total) + std::string(titleTail));
  view.items = reading::records(json["items"], 200, &itemOf);
  // The written return type matters: without it the lambda would return a copy of the identity.
  // Repeats are removed after the bound of 200, so later elements do not fill their places.
  agents_internal::keepEachOnce(view.items, [](const DeliveryItem& item) -> const std::string& { return item.identity(); });
  view.lines = reading::records(json["lines"], 200, &lineOf);
  view.refusals = reading::records(json["refusals"], 50, &refusalOf);
  return view;
}

}  // namespace velto
