#include "client/access/access_space.h"

#include <utility>

#include "client/access/internal/access_page_reading.h"

namespace velto {

std::optional<AccessSpace> AccessSpace::read(JSONValueRef json) {
  namespace reading = access_page_reading;
  constexpr std::size_t kLongestID = 200;
  auto id = reading::boundedText(json, "id", kLongestID);
  if (!id) return std::nullopt;
  auto name = reading::text(json, "name");
  if (!name) return std::nullopt;
  return AccessSpace{std::move(*id), std::move(*name), reading::flag(json, "canAsk"),
                     reading::flag(json, "switchable")};
}

}  // namespace velto
