// The tally of one chat of a space, and its reader.
#include "client/spaces/space_tally.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Both counts share a type, so keep waiting before unread at each call; a swap would compile.
SpaceTally SpaceTally::make(std::int64_t waiting, std::int64_t unread,
                            std::optional<std::string> preview, std::optional<Date> lastAt) {
  VELTO_PRE(waiting >= 0 && unread >= 0, "counts are not negative");
  return SpaceTally{waiting, unread, std::move(preview), lastAt};
}

SpaceTally SpaceTally::read(JSONValueRef json) {
  if (!json.object()) return SpaceTally{};
  // Built without make, so its precondition is not tested here; countOrDigits supplies the counts:
  // "12" gives 12, a missing member 0.
  return SpaceTally{reading::countOrDigits(json["waiting"]), reading::countOrDigits(json["unread"]),
                    JSONValue::readText(json["preview"]), reading::time(json["lastAt"])};
}

}  // namespace velto
