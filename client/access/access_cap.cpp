#include "client/access/access_cap.h"

#include <utility>

#include "client/access/internal/access_page_reading.h"

namespace velto {

std::optional<AccessCap> AccessCap::read(JSONValueRef json) {
  namespace reading = access_page_reading;
  auto id = reading::text(json, "id");
  auto label = reading::text(json, "label");
  if (!id || !label) return std::nullopt;
  return AccessCap{std::move(*id), std::move(*label), reading::text(json, "note"),
                   reading::time(json, "expiresAt")};
}

}  // namespace velto
