// The keys a template needs, as the template conversation lists them under "keys": one need
// with its state, the person's keys it could use and the ways to connect a new one.
#include <utility>

#include "client/caps/template_conversation.h"
#include "client/core/answer_reading.h"

namespace velto {

std::optional<TemplateConversation::KeyOption> TemplateConversation::KeyOption::read(
    JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto id = JSONValue::readText(json["id"]);
  auto words = JSONValue::readText(json["words"]);
  if (!id || !words) return std::nullopt;
  return KeyOption{std::move(*id), std::move(*words), JSONValue::readText(json["service"])};
}

std::optional<TemplateConversation::ConnectWay> TemplateConversation::ConnectWay::read(
    JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto service = JSONValue::readText(json["service"]);
  auto kind = JSONValue::readText(json["kind"]);
  auto label = JSONValue::readText(json["label"]);
  if (!service || !kind || !label) return std::nullopt;
  ConnectWay way;
  way.serviceID = JSONValue::readText(json["serviceId"]).value_or(*service);
  way.service = std::move(*service);
  way.kind = std::move(*kind);
  way.label = std::move(*label);
  way.keyID = JSONValue::readText(json["keyId"]);
  way.account = JSONValue::readText(json["account"]);
  way.extras = reading::displayTexts(json["extras"], maxItemsRead);
  return way;
}

std::optional<TemplateConversation::Need> TemplateConversation::Need::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto id = JSONValue::readText(json["need"]);
  if (!id) return std::nullopt;
  // Read as display text, so white space around the state is dropped before it is matched.
  const auto stateText = JSONValue::readText(json["state"]);
  const auto state = stateText ? fromRawValue<State>(*stateText) : std::nullopt;
  if (!state) return std::nullopt;

  Need need;
  need.state = *state;
  for (const JSONValue& item : reading::items(json["options"], maxItemsRead)) {
    if (auto option = KeyOption::read(item)) need.options.push_back(std::move(*option));
  }
  for (const JSONValue& item : reading::items(json["connect"], maxItemsRead)) {
    if (auto way = ConnectWay::read(item)) need.connect.push_back(std::move(*way));
  }
  need.label = JSONValue::readText(json["label"]).value_or(*id);
  need.id = std::move(*id);
  const JSONValueRef key = json["key"];
  need.inUse = JSONValue::readText(key["withService"]);
  if (!need.inUse) need.inUse = JSONValue::readText(key["words"]);
  need.choices = reading::countOrDigits(json["choices"]);
  need.ask = JSONValue::readText(json["ask"]);
  need.hint = JSONValue::readText(json["hint"]);
  return need;
}

}  // namespace velto
