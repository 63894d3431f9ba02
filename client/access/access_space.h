// AccessSpace: one space listed on the access page, with whether asking is on there and
// whether the person may switch it, and its reader.
//
// Not the spaces area's own records (client/spaces).
#ifndef VELTO_CLIENT_ACCESS_ACCESS_SPACE_H_
#define VELTO_CLIENT_ACCESS_ACCESS_SPACE_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// One space of the access page. A value; equality member by member; identified by `id`.
struct AccessSpace {
  // 1 to 200 characters.
  std::string id;
  // Not empty.
  std::string name;
  // Whether asking is on in this space.
  bool canAsk = false;
  // Whether the person may switch it.
  bool switchable = false;

  // The space of an object with an "id" of at most 200 characters and a "name"; "canAsk"
  // and "switchable" are booleans or false. None otherwise. Never fails.
  [[nodiscard]] static std::optional<AccessSpace> read(JSONValueRef json);

  friend bool operator==(const AccessSpace&, const AccessSpace&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_ACCESS_SPACE_H_
