// ThreadAskOwner: an offer under a message to ask its owner's permission, with the words
// of the offer's button.
//
// Not for sending the request; the chat operations do that with the owner's id.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_ASK_OWNER_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_ASK_OWNER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// An ask-owner offer. A plain value, compared field by field.
struct ThreadAskOwner {
  std::string ownerID;    // the owner's user id, a UUID in lower case
  std::string firstName;  // the owner's first name; may be empty
  std::string words;      // the button's words, 1 to 120 characters

  // Most characters of the button's words.
  static constexpr std::size_t maximumWords = 120;
  // The first name is cut to this many characters when read.
  static constexpr std::size_t firstNameLength = 40;

  // An offer with `ownerID` lower-cased and the rest unchanged. Precondition "an owner by
  // id, and words a button holds": `ownerID` is a UUID and `words` has 1 to 120 characters;
  // a broken rule is reported and the offer is still made.
  [[nodiscard]] static ThreadAskOwner make(std::string_view ownerID, std::string firstName,
                                           std::string words);

  // One ask-owner object: the owner id is the text of "ownerUserId", else "owner_user_id"
  // (first present key decides), a UUID; the words the text of "words", at most 120
  // characters; the first name the text of "ownerFirstName", else "owner_first_name", cut
  // to 40 characters, empty when none. None otherwise; never throws.
  [[nodiscard]] static std::optional<ThreadAskOwner> read(JSONValueRef value);

  // How many offers a message shows at most.
  static constexpr std::int64_t maximumOffers = 5;

  // The offers read from the first 5 elements of an array (anything else counts as empty),
  // unreadable ones skipped. Postcondition "a bounded list of owners to ask".
  [[nodiscard]] static std::vector<ThreadAskOwner> readList(JSONValueRef value);

  friend bool operator==(const ThreadAskOwner&, const ThreadAskOwner&) = default;
};

VELTO_STORED_FIELDS(ThreadAskOwner, ownerID, firstName, words)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_ASK_OWNER_H_
