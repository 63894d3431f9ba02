// CardFeedback: the person's answer to a card (the answer's raw value, a reason and when),
// with the words that repeat it; and NotUsefulReason, the reasons the person can give when
// they mark a card not useful.
//
// Not the operation that sends feedback (the chat card operations).
#ifndef VELTO_CLIENT_AGENTS_CARD_FEEDBACK_H_
#define VELTO_CLIENT_AGENTS_CARD_FEEDBACK_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// Why a card was not useful. Raw values ("dont_know_them", ...) are what the chat operations
// send and serve as each reason's id; label() gives the words shown.
enum class NotUsefulReason { dontKnowThem, notUrgent, alreadyHandled, other };

template <>
struct RawValues<NotUsefulReason> {
  static constexpr std::array values{
      RawCase{NotUsefulReason::dontKnowThem, "dont_know_them"},
      RawCase{NotUsefulReason::notUrgent, "not_urgent"},
      RawCase{NotUsefulReason::alreadyHandled, "already_handled"},
      RawCase{NotUsefulReason::other, "other"}};
};

// "Don't know them", "Not urgent", "Already handled" or "Other".
[[nodiscard]] std::string_view label(NotUsefulReason reason);

// The person's answer to a card. A value; equality member by member; safe to share between
// threads.
struct CardFeedback {
  // The answer's raw value ("not_useful"): 1 to 200 characters, no white space.
  std::string answer;
  // The reason's raw value, of the same form.
  std::optional<std::string> reason;
  std::optional<Date> at;

  // The feedback of a JSON object: "answer" and "reason" are strings that, trimmed, have 1
  // to 200 characters and no white space; "at" a time. Without an answer, a reason or a time
  // stands for "not_useful"; none when the object gives none of the three, and for anything
  // that is not an object.
  [[nodiscard]] static std::optional<CardFeedback> read(JSONValueRef value);

  // "You said Not useful: don't know them, Mar 5" (ResultWords::youSaid of the answer and
  // reason in words).
  [[nodiscard]] std::string words() const;

  friend bool operator==(const CardFeedback&, const CardFeedback&) = default;
};

VELTO_STORED_FIELDS(CardFeedback, answer, reason, at)

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_CARD_FEEDBACK_H_
