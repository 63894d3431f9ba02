// CardOffer: what a card offers the person (its buttons), and CardState: which cards a card
// listing returns. Both are closed enumerations with raw values.
//
// Not the action sent when the person acts on a card (card_action.h) and not a card's own
// free-text state.
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_OFFER_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_OFFER_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// What a card offers, in declaration order; allCases<CardOffer>() lists all 14. Reading a
// raw value is fromRawValue<CardOffer>(text): exact and case-sensitive, not trimmed.
enum class CardOffer {
  send,
  edit,
  discard,
  done,
  dismiss,
  snooze,
  answer,
  wake,
  openGmail,
  runAnyway,
  turnOn,
  notNow,
  resolved,
  notUseful,
};

template <>
struct RawValues<CardOffer> {
  using O = CardOffer;
  static constexpr std::array values{
      RawCase{O::send, "send"},           RawCase{O::edit, "edit"},
      RawCase{O::discard, "discard"},     RawCase{O::done, "done"},
      RawCase{O::dismiss, "dismiss"},     RawCase{O::snooze, "snooze"},
      RawCase{O::answer, "answer"},       RawCase{O::wake, "wake"},
      RawCase{O::openGmail, "open_gmail"}, RawCase{O::runAnyway, "run_anyway"},
      RawCase{O::turnOn, "turn_on"},      RawCase{O::notNow, "not_now"},
      RawCase{O::resolved, "resolved"},   RawCase{O::notUseful, "not_useful"},
  };
};

// Which cards a listing returns: those that wait, or all. Read with fromRawValue<CardState>
// (exactly "waiting" or "all").
enum class CardState { waiting, all };

template <>
struct RawValues<CardState> {
  static constexpr std::array values{RawCase{CardState::waiting, "waiting"},
                                     RawCase{CardState::all, "all"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CARD_OFFER_H_
