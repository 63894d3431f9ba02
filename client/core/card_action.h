// CardAction: what the person does to a card (the `action` of `velto_card_act`, and the
// action of a held draft), with its raw values.
//
// Not the card's offers (what a card shows as buttons) and not the card record itself.
#ifndef VELTO_CLIENT_CORE_CARD_ACTION_H_
#define VELTO_CLIENT_CORE_CARD_ACTION_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// What the person does to a card, in declaration order. A closed enumeration whose raw
// values are listed in RawValues<CardAction> below; its stored form is the raw value.
//
// Reading an action text is `fromRawValue<CardAction>(text)`: exact and case-sensitive, not
// trimmed ("check_again" gives checkAgain; "Done", " done" and "checkAgain" give none). The
// card operations and held drafts share that one reading.
enum class CardAction {
  done,
  dismiss,
  snooze,
  restore,
  wake,
  withdraw,
  send,
  edit,
  discard,
  checkAgain,
  resumeAgent,
  runAnyway,
  resolved,
  notUseful,
  shouldHaveShown,
};

template <>
struct RawValues<CardAction> {
  using A = CardAction;
  static constexpr std::array values{
      RawCase{A::done, "done"},
      RawCase{A::dismiss, "dismiss"},
      RawCase{A::snooze, "snooze"},
      RawCase{A::restore, "restore"},
      RawCase{A::wake, "wake"},
      RawCase{A::withdraw, "withdraw"},
      RawCase{A::send, "send"},
      RawCase{A::edit, "edit"},
      RawCase{A::discard, "discard"},
      RawCase{A::checkAgain, "check_again"},
      RawCase{A::resumeAgent, "resume_agent"},
      RawCase{A::runAnyway, "run_anyway"},
      RawCase{A::resolved, "resolved"},
      RawCase{A::notUseful, "not_useful"},
      RawCase{A::shouldHaveShown, "should_have_shown"},
  };
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_CARD_ACTION_H_
