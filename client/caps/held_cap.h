// HeldCap: another person's cap that the person keeps by its link, decoded strictly with the
// exact camelCase keys (a required member missing or of another kind makes the answer
// unreadable).
//
// Not the operations that keep and forget them (caps_api.h).
#ifndef VELTO_CLIENT_CAPS_HELD_CAP_H_
#define VELTO_CLIENT_CAPS_HELD_CAP_H_

#include <optional>
#include <string>

#include "client/core/stored_form.h"

namespace velto {

// A cap kept by link. Texts are as the server sent them, except `url`, which the operations
// keep only when the host may open it (CapLink). A value; equality member by member.
struct HeldCap {
  std::string heldId;
  std::string label;
  std::optional<std::string> url;
  std::optional<std::string> at;
  std::optional<std::string> addedBy;
  std::optional<std::string> createdAt;

  // The identity of the held cap in a list.
  [[nodiscard]] const std::string& id() const& { return heldId; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const HeldCap&, const HeldCap&) = default;
};
VELTO_STORED_FIELDS(HeldCap, heldId, label, url, at, addedBy, createdAt)

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_HELD_CAP_H_
