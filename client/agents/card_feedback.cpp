/*
 * Reads the person's answer to a card and later repeats it as a sentence. `read` keeps the raw
 * values, and `words` turns them into display text through ResultWords each time it is called.
 */
#include "client/agents/card_feedback.h"

#include <utility>

#include "client/agents/result_words.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

std::string_view label(NotUsefulReason reason) {
  // Indexed by the enum's value, so the labels must stay in the order of the enumerators. A value
  // past the end gives empty text.
  static constexpr std::array<std::string_view, 4> kLabels{"Don't know them", "Not urgent",
                                                           "Already handled", "Other"};
  const auto index = static_cast<std::size_t>(reason);
  return index < kLabels.size() ? kLabels[index] : std::string_view();
}

std::optional<CardFeedback> CardFeedback::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto answer = reading::word(value["answer"], 200);
  auto reason = reading::word(value["reason"], 200);
  const auto at = reading::time(value["at"]);
  if (!answer) {
    // An object with only the reason "not_urgent" therefore reads as "not_useful" for that reason,
    // while an empty object gives none.
    if (!reason && !at) return std::nullopt;
    answer = "not_useful";
  }
  CardFeedback feedback{std::move(*answer), std::move(reason), at};
  VELTO_POST(!feedback.answer.empty(), "an answer");
  return feedback;
}

std::string CardFeedback::words() const {
  return ResultWords::youSaid(ResultWords::answer(answer),
                              reason ? std::optional<std::string>(ResultWords::reason(*reason))
                                     : std::nullopt,
                              at);
}

}  // namespace velto
