/*
 * Turns one entry of a card's "options", either bare text or an object, into a CardOption. Both
 * paths end in the constructor, so its check on id and words covers everything read here.
 */
#include "client/conversations/card_option.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

CardOption::CardOption(std::string id, std::string label, bool gives,
                       bool refuses, std::optional<bool> requiresUnlock,
                       bool more)
    : id(std::move(id)), label(std::move(label)), gives(gives),
      refuses(refuses), requiresUnlock(requiresUnlock), more(more) {
  VELTO_PRE(!this->id.empty() && !this->label.empty(),
            "an option has an id and words");
}

std::optional<CardOption> CardOption::read(JSONValueRef json) {
  if (json.string()) {
    const std::string trimmed(text::trimmed(*json.string()));
    if (trimmed.empty())
      return std::nullopt;
    // A 50-character answer keeps all 50 as its label but only the first 40 as its id.
    return CardOption(
        std::string(text::prefixCharacters(trimmed, maximumStringID)), trimmed,
        false, false, std::nullopt, false);
  }
  if (json.object() == nullptr)
    return std::nullopt;
  auto id = JSONValue::readText(json["id"]);
  if (!id)
    id = JSONValue::readText(json["value"]);
  if (!id)
    return std::nullopt;
  auto label = JSONValue::readText(json["label"]);
  if (!label)
    label = JSONValue::readText(json["text"]);
  // Copied, not moved: the id is still needed for the flags below.
  if (!label)
    label = *id;
  const std::optional<bool> requiresUnlock = json["requiresUnlock"].boolValue();
  // A missing requiresUnlock does not equal true, so it grants nothing by itself; an id of "allow"
  // or "approve" grants even when the flag is false.
  const bool gives =
      requiresUnlock == true || *id == "allow" || *id == "approve";
  const bool refuses =
      reading::flag(json["destructive"]) || *id == "deny" || *id == "decline";
  const bool more = reading::flag(json["more"]);
  return CardOption(std::move(*id), std::move(*label), gives, refuses,
                    requiresUnlock, more);
}

} // namespace velto
