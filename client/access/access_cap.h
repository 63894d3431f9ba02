// AccessCap: one cap the person holds for others, as the access page lists it, and its
// reader.
//
// Not the caps area's own records (client/caps).
#ifndef VELTO_CLIENT_ACCESS_ACCESS_CAP_H_
#define VELTO_CLIENT_ACCESS_ACCESS_CAP_H_

#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One cap held for others. A value; equality member by member; identified by `id`.
struct AccessCap {
  // Not empty.
  std::string id;
  // Not empty.
  std::string label;
  std::optional<std::string> note;
  std::optional<Date> expiresAt;

  // The cap of an object with an "id" and a "label"; "note" when present, "expiresAt" when
  // a readable time in a string. None otherwise. No length bounds apply. Never fails.
  [[nodiscard]] static std::optional<AccessCap> read(JSONValueRef json);

  friend bool operator==(const AccessCap&, const AccessCap&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_ACCESS_CAP_H_
