/*
 * Decides which words are acceptable as a line and decodes the receipt of a review.
 */
#include "client/projects/takeaway_choice.h"

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/projects/project_keys.h"

namespace velto {

bool TakeawayLineRule::isLine(std::string_view text) {
  return !text::trimmed(text).empty() && text::scalarCount(text) <= longest &&
         !containsControlScalar(text);
}

TakeawayReviewed StoredCoding<TakeawayReviewed>::decode(const JSONValue& value,
                                                        StoredPath& path) {
  storedObject(value, path);
  TakeawayReviewed reviewed;
  // Status and refusal are read independently, so an answer without "applied" leaves both as none
  // and still decodes.
  reviewed.status = reading::string(value["applied"]["status"]);
  reviewed.refused = reading::string(value["applied"]["refused"]);
  reviewed.duplicate = reading::flag(value["duplicate"]);
  return reviewed;
}

}  // namespace velto
