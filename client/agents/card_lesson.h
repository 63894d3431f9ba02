// CardLesson: a lesson an agent offers on a card for the future (accept it, accept it with an
// edit, or decline it), with the bounded one-line form of the person's edit; and
// LessonAnswer, the answers to it.
//
// Not the operation that sends the answer (the chat card operations).
#ifndef VELTO_CLIENT_AGENTS_CARD_LESSON_H_
#define VELTO_CLIENT_AGENTS_CARD_LESSON_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// An answer to a lesson offer; outcome() gives the words after it is given.
enum class LessonAnswer { accept, edit, no };

template <>
struct RawValues<LessonAnswer> {
  static constexpr std::array values{RawCase{LessonAnswer::accept, "accept"},
                                     RawCase{LessonAnswer::edit, "edit"},
                                     RawCase{LessonAnswer::no, "no"}};
};

// "Accepted", "Accepted with your edit" or "Declined".
[[nodiscard]] std::string_view outcome(LessonAnswer answer);

// A lesson offered on a card. A value; equality member by member; safe to share between
// threads.
struct CardLesson {
  // The lesson: trimmed, 1 to 2,000 characters.
  std::string line;
  // The most characters normalized() and edited() give: 1 to 300.
  std::int64_t maxLine = 300;
  // "@" and the proposing agent's slug.
  std::optional<std::string> proposer;
  // The answers offered, in declared order; never empty.
  std::vector<LessonAnswer> answers;

  // The lesson of a card of kind "lesson_offer" ("kind", else "type") whose source is not
  // "edge" or "velto", with a "line" of 1 to 2,000 characters once trimmed and at least one
  // answer among its options and actions; none otherwise. `maxLine` is "max_line" (else
  // "maxLine") when 1 to 300, else 300; the proposer is the agent's "slug" (else the card's)
  // without "@" at its ends, when it is a lower-case ASCII slug of up to 63 characters.
  [[nodiscard]] static std::optional<CardLesson> read(JSONValueRef card);

  // "Proposed by @scout"; none without a proposer.
  [[nodiscard]] std::optional<std::string> proposedBy() const;

  // `text` on one line: each run of CR and LF becomes one space; cut to `maxLine`
  // characters.
  [[nodiscard]] std::string normalized(std::string_view text) const;

  // normalized(), without white space (other than newlines) at either end.
  [[nodiscard]] std::string edited(std::string_view text) const;

  friend bool operator==(const CardLesson&, const CardLesson&) = default;
};

VELTO_STORED_FIELDS(CardLesson, line, maxLine, proposer, answers)

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_CARD_LESSON_H_
