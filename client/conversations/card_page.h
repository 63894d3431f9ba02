// CardPage: one page of cards as velto_card_list answers it: the cards, how many wait, how
// many wait on the person, and the cursor of the next page.
//
// Not for fetching the page (ChatAPI::cards) nor for reading one card (Card::read).
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_PAGE_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_PAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/conversations/card.h"
#include "client/core/json_value.h"

namespace velto {

// A page of cards; compared field by field. A plain value.
struct CardPage {
  // In the server's order, each id at most once.
  std::vector<Card> cards;
  // How many cards wait.
  std::int64_t waiting = 0;
  // How many of them wait on the person: 0 to 1,000,000 when read.
  std::optional<std::int64_t> waitingOnYou;
  // The cursor of the next page.
  std::optional<std::string> next;

  // The page of `cards`: `waiting` is the given count or, when none, the number of `cards`
  // that wait (Card::waiting). Precondition "counts are not negative", reported only: the
  // counts are stored as they come.
  [[nodiscard]] static CardPage make(std::vector<Card> cards, std::optional<std::int64_t> waiting,
                                     std::optional<std::int64_t> waitingOnYou,
                                     std::optional<std::string> next);

  // The page of a velto_card_list answer: the readable cards of "cards" (the first of each
  // id kept), "counts"."waiting" read as a whole number (a negative or unreadable one
  // counts as 0; without it the waiting cards are counted), DesktopAPI::waitingOnYou of
  // "counts", and the text of "next". Never fails: no cards gives an empty page.
  [[nodiscard]] static CardPage read(JSONValueRef answer, Date now = Date::clock::now());

  friend bool operator==(const CardPage&, const CardPage&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CARD_PAGE_H_
