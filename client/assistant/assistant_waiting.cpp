/*
 * Turns two counts into a line to show and a sentence to speak. words() builds on line() and swaps
 * its joiner, so the phrasing of the counts is kept in one place.
 */
#include "client/assistant/assistant_waiting.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "contract/check.h"

namespace velto {
namespace {

// line() writes this and words() searches for it, so it must not occur inside the text of a count.
constexpr std::string_view kJoiner = " \u00B7 ";

std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
  if (count == 1) return "1 " + std::string(one);
  return std::to_string(count) + " " + std::string(many);
}

}  // namespace

AssistantWaiting AssistantWaiting::make(std::int64_t cards, std::int64_t questions,
                                        std::vector<std::string> titles) {
  VELTO_PRE(cards >= 0 && questions >= 0, "counts are not negative");
  VELTO_PRE(titles.size() <= mostTitles, "at most three titles");
  return {cards, questions, std::move(titles)};
}

std::string AssistantWaiting::line() const {
  std::string line;
  if (cards < 1 && questions < 1) {
    line = nothing;
  } else {
    if (cards >= 1) line = counted(cards, "card", "cards");
    if (questions >= 1) {
      if (!line.empty()) line += kJoiner;
      line += counted(questions, "question", "questions");
    }
  }
  VELTO_POST(!line.empty(), "a line");
  return line;
}

std::string AssistantWaiting::words() const {
  std::string words;
  if (cards < 1 && questions < 1) {
    words = nothing;
  } else {
    const std::string shown = line();
    const std::size_t joiner = shown.find(kJoiner);
    // With "2 cards · 1 question" the joiner is found and replaced, giving "2 cards and 1
    // question". With one kind present there is no joiner and the line is used whole.
    words = joiner == std::string::npos
                ? shown
                : shown.substr(0, joiner) + " and " + shown.substr(joiner + kJoiner.size());
    // A count below 1 is not said, so it adds nothing to the number that chooses the verb.
    const std::int64_t said = std::max<std::int64_t>(cards, 0) + std::max<std::int64_t>(questions, 0);
    // With -1 cards and 2 questions, a plain sum of 1 would pick "is" for "2 questions"; raising
    // the negative count to 0 gives 2 and "are".
    words += said == 1 ? " is waiting for you." : " are waiting for you.";
    if (!titles.empty()) {
      words += ' ';
      for (std::size_t i = 0; i < titles.size(); ++i) {
        if (i > 0) words += ", ";
        words += "\u201C" + titles[i] + "\u201D";
      }
      words += '.';
    }
  }
  VELTO_POST(!words.empty(), "words to say");
  return words;
}

}  // namespace velto
