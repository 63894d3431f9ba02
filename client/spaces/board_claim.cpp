#include "client/spaces/board_claim.h"

#include "client/core/text.h"
#include "client/core/velto_error.h"

namespace velto {

BoardClaim BoardClaim::read(const JSONValue& json, std::string_view answerTo) {
  const auto outcome = json["outcome"].string();
  if (!outcome || outcome->empty() || text::characterCount(*outcome) > 40) {
    throw VeltoError::unreadable(answerTo);
  }
  std::optional<std::string> words;
  if (const auto given = json["words"].string();
      given && !text::trimmed(*given).empty() && text::characterCount(*given) <= 2000) {
    words = std::string(*given);
  }
  return BoardClaim{std::string(*outcome), std::move(words)};
}

}  // namespace velto
