#include "client/projects/takeaway_choice.h"

#include "client/core/text.h"
#include "client/projects/internal/project_reading.h"
#include "client/projects/project_keys.h"

namespace velto {

bool TakeawayLineRule::isLine(std::string_view text) {
  return !text::trimmed(text).empty() && text::scalarCount(text) <= longest &&
         !containsControlScalar(text);
}

TakeawayReviewed StoredCoding<TakeawayReviewed>::decode(const JSONValue& value,
                                                        StoredPath& path) {
  if (value.object() == nullptr) stored_form_internal::mismatch(path, "an object", value);
  TakeawayReviewed reviewed;
  reviewed.status = projects_internal::stringOf(value["applied"]["status"]);
  reviewed.refused = projects_internal::stringOf(value["applied"]["refused"]);
  reviewed.duplicate = projects_internal::flag(value["duplicate"]);
  return reviewed;
}

}  // namespace velto
