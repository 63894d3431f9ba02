// CardProvenance: who wrote a card, on which device and under which profile.
//
// Not for the card itself; the card reader hands its "provenance" to read().
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_PROVENANCE_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_PROVENANCE_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// Where a card came from; every field optional. A plain value, compared field
// by field.
struct CardProvenance {
  std::optional<std::string> writtenBy; // who wrote the card, in words
  std::optional<std::string> machine;   // the device it was written on
  std::optional<std::string> profile;   // the profile it was written under

  // The card's "provenance" object: writer() of "caller", the text of "device"
  // and of "profile"; none when all three are none or the value is no object.
  // Never throws.
  [[nodiscard]] static std::optional<CardProvenance> read(JSONValueRef json);

  // The words for a caller object by its "kind": "@slug#seq" for "staff_cycle",
  // "session <12 characters>" for "agent_session", "your account", "Velto",
  // else the kind itself. None without a kind. Never throws.
  [[nodiscard]] static std::optional<std::string> writer(JSONValueRef json);

  friend bool operator==(const CardProvenance &,
                         const CardProvenance &) = default;
};

VELTO_STORED_FIELDS(CardProvenance, writtenBy, machine, profile)

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CARD_PROVENANCE_H_
