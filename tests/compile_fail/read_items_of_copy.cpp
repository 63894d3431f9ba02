// Must not compile: a view into a copy that is gone at the end of the statement.
#include <cstddef>

#include "client/core/json_value.h"

std::size_t itemsOf(const velto::JSONValue& answer) {
  const auto items = velto::JSONValue::readItems(answer["items"].copy(), 5);
  return items.size();
}
