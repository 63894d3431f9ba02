// BoardClaim: the answer to taking a board item (a claim, or the person's own Velto taking
// an item or the next one), with its reader, which the work board views share.
//
// Not the operations that take items (SpacesAPI in spaces_api.h, space_board.cpp).
#ifndef VELTO_CLIENT_SPACES_BOARD_CLAIM_H_
#define VELTO_CLIENT_SPACES_BOARD_CLAIM_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// What a claim or take did. A value; equality member by member.
struct BoardClaim {
  // A short word for what happened, 1 to 40 characters as sent.
  std::string outcome;
  // Words to show the person, not blank, at most 2,000 characters as sent.
  std::optional<std::string> words;

  // The claim of an answer whose "outcome" is a string of 1 to 40 characters; "words" that
  // are blank, too long or not a string are left out. Throws the unreadable VeltoError
  // naming `answerTo` ("the claim", "the answer") when the outcome cannot be read.
  [[nodiscard]] static BoardClaim read(const JSONValue& json, std::string_view answerTo);

  friend bool operator==(const BoardClaim&, const BoardClaim&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_BOARD_CLAIM_H_
