/*
 * Reads a private result leniently: a wrong kind, an empty text or one over its bound gives none
 * for the whole result, so a caller never gets one text without the other.
 */
#include "client/conversations/private_work_result.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"

namespace velto {

std::optional<PrivateWorkResult> PrivateWorkResult::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto text = reading::string(json["text"]);
  if (!text || text->empty() || text::scalarCount(*text) > maximumTextScalars) {
    return std::nullopt;
  }
  auto sharing = reading::stringOfLength(json["sharing"], 1, maximumSharing);
  if (!sharing) return std::nullopt;
  return PrivateWorkResult{std::move(*text), std::move(*sharing)};
}

}  // namespace velto
