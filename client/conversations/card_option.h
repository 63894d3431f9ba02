// CardOption: one answer a card offers the person, with flags saying whether
// picking it grants, refuses, needs an unlock first, or leads to more choices.
//
// Not for the card's other buttons (its offers) nor for sending the answer.
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_OPTION_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_OPTION_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One option of a card, identified by `id`; compared field by field. A plain
// value.
struct CardOption {
  std::string id;       // sent back as the answer's option; not empty
  std::string label;    // the words shown; not empty
  bool gives = false;   // picking it grants what the card asks
  bool refuses = false; // picking it refuses or destroys
  std::optional<bool> requiresUnlock; // none when the server says nothing
  bool more = false;                  // leads to more choices

  // The longest id taken from a plain string option, in characters.
  static constexpr std::size_t maximumStringID = 40;

  // Stores the arguments as they come. Precondition, reported and changing
  // nothing: "an option has an id and words".
  // An empty option; what a stored form is decoded into.
  CardOption() = default;

  CardOption(std::string id, std::string label, bool gives, bool refuses,
             std::optional<bool> requiresUnlock, bool more);

  // An item of a card's "options": a trimmed string (id its first 40
  // characters, label the whole), or an object with "id"/"value",
  // "label"/"text" and its flags. None otherwise. Never throws.
  [[nodiscard]] static std::optional<CardOption> read(JSONValueRef json);

  friend bool operator==(const CardOption &, const CardOption &) = default;
};

VELTO_STORED_FIELDS(CardOption, id, label, gives, refuses, requiresUnlock, more)

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CARD_OPTION_H_
