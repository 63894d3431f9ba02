// ResultWords: the word builders that run summaries and card offers share: what a run did
// with a mail message, the person's answers and reasons in words, a clipped text, a day, a
// deadline and the sentence that repeats the person's answer.
//
// Not the readers of runs or cards; not a general date formatter (LocalizedDate).
#ifndef VELTO_CLIENT_AGENTS_RESULT_WORDS_H_
#define VELTO_CLIENT_AGENTS_RESULT_WORDS_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// Pure word builders. Safe on any thread; never throw. Broken preconditions are reported and
// the words are given all the same.
struct ResultWords {
  // What a run did, from its raw word: "Filed" for none or a blank text; "Archived",
  // "Labelled", "Unsubscribed", "Handed off" and "Kept" for "archived", "labelled",
  // "unsubscribed", "handed_off" and "kept" (after trimming); any other word with its "_"
  // read as spaces and its first character upper-cased ("moved_to_folder": "Moved to
  // folder").
  [[nodiscard]] static std::string did(std::optional<std::string_view> raw);

  // An answer's raw value in words ("not_useful": "Not useful", "should_have_shown":
  // "Should've shown me", "done", "matters_a_lot", "a_bit", "not_to_me", "not_now"); any
  // other value unchanged. Precondition "an answer": not empty.
  [[nodiscard]] static std::string answer(std::string_view raw);

  // A reason's raw value in words ("dont_know_them": "don't know them", "not_urgent",
  // "already_handled", "other"); any other value with its "_" read as spaces. Precondition
  // "a reason": not empty.
  [[nodiscard]] static std::string reason(std::string_view raw);

  // A JSON string trimmed and clipped: none when blank or longer than 2,000 characters; over
  // 300 characters, its first 299 and "…".
  [[nodiscard]] static std::optional<std::string> clipped(JSONValueRef value);

  // A day in `locale` ("Mar 5" in US English: the locale's pattern for month and day) in
  // `timeZone` (an IANA id).
  [[nodiscard]] static std::string day(Date date, std::string_view locale,
                                       std::string_view timeZone);

  // "Due " and a deadline: the weekday and time of day ("Due Thu 3:05 PM") from one day
  // before `now` to six days after it, both ends included; else the day, ", " and the time
  // ("Due Mar 20, 3:05 PM").
  [[nodiscard]] static std::string due(Date date, Date now, std::string_view locale,
                                       std::string_view timeZone);

  // "You said " and the answer, then ": " and the reason when one is given (even empty),
  // then ", " and the day of `at` in the process's locale and time zone when one is given:
  // "You said Not useful: don't know them, Mar 5". Precondition "an answer": not empty.
  [[nodiscard]] static std::string youSaid(std::string_view answer,
                                           const std::optional<std::string>& reason,
                                           std::optional<Date> at);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_RESULT_WORDS_H_
