/*
 * Turns a claim answer into a BoardClaim, refusing one without a usable outcome but letting
 * unusable words drop out silently.
 */
#include "client/spaces/board_claim.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"

namespace velto {

BoardClaim BoardClaim::read(const JSONValue& json, std::string_view answerTo) {
  auto outcome = reading::stringOfLength(json["outcome"], 1, 40);
  if (!outcome) throw VeltoError::unreadable(answerTo);
  return BoardClaim{std::move(*outcome), reading::sentText(json["words"], 2000)};
}

}  // namespace velto
