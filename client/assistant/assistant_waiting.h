// AssistantWaiting: how many cards and questions wait on the person, with the titles of up
// to three waiting cards, as the widget shows it (line) and the voice assistant says it
// (words).
//
// Not the reading of what waits (AssistantActions::waiting).
#ifndef VELTO_CLIENT_ASSISTANT_ASSISTANT_WAITING_H_
#define VELTO_CLIENT_ASSISTANT_ASSISTANT_WAITING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// A value record, equal when all three fields are equal. Counts below 1 read as absent in
// line() and words(). Thread safety: a const value may be read from many threads.
struct AssistantWaiting {
  // The most titles a value carries.
  static constexpr std::size_t mostTitles = 3;
  // What line() and words() say when nothing waits.
  static constexpr std::string_view nothing = "Nothing waits on you.";

  std::int64_t cards = 0;            // cards waiting on the person
  std::int64_t questions = 0;        // questions waiting on the person
  std::vector<std::string> titles;   // titles of up to three waiting cards, in card order

  // The value of the three, stored as given. Preconditions, reported only: "counts are not
  // negative" and "at most three titles".
  [[nodiscard]] static AssistantWaiting make(std::int64_t cards, std::int64_t questions,
                                             std::vector<std::string> titles);

  // "Nothing waits on you." when neither count is 1 or more; else "1 card" or "<n> cards"
  // and "1 question" or "<n> questions", those present joined by " · " (U+00B7).
  // Example: "2 cards · 3 questions".
  [[nodiscard]] std::string line() const;

  // The sentence to speak: "Nothing waits on you." (titles unspoken) when neither count is
  // 1 or more; else the line with " and " for its joiner, then " is waiting for you." when
  // the counts add up to 1, else " are waiting for you.", then, with titles, a space and
  // each title in “ ” joined by ", ", and ".".
  // Example: "2 cards and 1 question are waiting for you. “Budget”, “Trip”."
  [[nodiscard]] std::string words() const;

  friend bool operator==(const AssistantWaiting&, const AssistantWaiting&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ASSISTANT_ASSISTANT_WAITING_H_
