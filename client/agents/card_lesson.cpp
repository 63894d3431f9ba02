/*
 * Reads a lesson offer from a card and shapes the person's edit of it into one bounded line.
 * `read` refuses a card without a usable line or answer, but repairs a bad length bound and drops
 * a bad proposer. The bound it stores in `maxLine` is what `normalized` cuts to, and `edited`
 * builds on `normalized` by trimming its result.
 */
#include "client/agents/card_lesson.h"

#include <algorithm>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using conversations_internal::firstPresent;

// Whether `slug` is a lower-case ASCII letter or digit, then up to 62 lower-case ASCII
// letters, digits or "-".
bool isSlug(std::string_view slug) {
  const auto lowerOrDigit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  // The empty check must come first, as it guards the read of slug[0].
  if (slug.empty() || slug.size() > 63 || !lowerOrDigit(slug[0])) return false;
  return std::all_of(slug.begin() + 1, slug.end(),
                     [&](char c) { return lowerOrDigit(c) || c == '-'; });
}

std::optional<std::string> proposerOf(JSONValueRef card) {
  auto slug = JSONValue::readText(card["agent"]["slug"]);
  // The card's slug is used only when the agent's does not read as text. An agent slug that reads
  // but fails the check below gives no proposer, with no second try.
  if (!slug) slug = JSONValue::readText(card["slug"]);
  if (!slug) return std::nullopt;
  std::string_view rest = *slug;
  while (!rest.empty() && rest.front() == '@') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == '@') rest.remove_suffix(1);
  // Checked after the "@" signs are gone: "@@scout@" becomes "scout" and gives "@scout", while
  // "Scout" fails on its capital and "@" alone fails as empty.
  if (!isSlug(rest)) return std::nullopt;
  return std::string("@").append(rest);
}

bool isWhiteSpaceNotNewline(char32_t scalar) {
  return text::isWhiteSpace(scalar) && !text::isNewline(scalar);
}

}  // namespace

std::string_view outcome(LessonAnswer answer) {
  // In the order of LessonAnswer's enumerators, whose values index this table.
  static constexpr std::array<std::string_view, 3> kOutcomes{"Accepted", "Accepted with your edit",
                                                             "Declined"};
  const auto index = static_cast<std::size_t>(answer);
  return index < kOutcomes.size() ? kOutcomes[index] : std::string_view();
}

std::optional<CardLesson> CardLesson::read(JSONValueRef card) {
  if (!agents_internal::isOfferOf(card, "lesson_offer")) return std::nullopt;
  auto line = reading::trimmedText(card["line"], 2000);
  if (!line) return std::nullopt;
  CardLesson lesson;
  lesson.answers = agents_internal::offeredCases<LessonAnswer>(card);
  if (lesson.answers.empty()) return std::nullopt;
  lesson.line = std::move(*line);
  const auto maxLine = firstPresent(card, "max_line", "maxLine").intValue();
  // A bound out of range is replaced, not clamped to the nearest end: 0 and 500 both give 300,
  // while 120 stays 120.
  lesson.maxLine = maxLine && *maxLine >= 1 && *maxLine <= 300 ? *maxLine : 300;
  lesson.proposer = proposerOf(card);
  VELTO_POST(!lesson.answers.empty() && lesson.maxLine >= 1 && lesson.maxLine <= 300,
             "a bounded lesson with an answer");
  return lesson;
}

std::optional<std::string> CardLesson::proposedBy() const {
  if (!proposer) return std::nullopt;
  return "Proposed by " + *proposer;
}

std::string CardLesson::normalized(std::string_view text) const {
  std::string oneLine;
  oneLine.reserve(text.size());
  bool inBreak = false;
  for (const char c : text) {
    // Going byte by byte does not harm UTF-8 text, because CR and LF never occur inside a
    // multi-byte character. `inBreak` lets only the first of a run add a space, so "a\r\n\nb"
    // becomes "a b".
    if (c == '\r' || c == '\n') {
      if (!inBreak) oneLine.push_back(' ');
      inBreak = true;
    } else {
      oneLine.push_back(c);
      inBreak = false;
    }
  }
  // `maxLine` is a public field, so it can be negative outside `read`; cast directly, a negative
  // value would become a huge bound.
  const std::size_t bound = maxLine > 0 ? static_cast<std::size_t>(maxLine) : 0;
  // Cut after the breaks are joined, so a CR LF pair costs one character: "ab\r\ncd" with a bound
  // of 4 gives "ab c".
  std::string result(text::prefixCharacters(oneLine, bound));
  VELTO_POST(text::characterCount(result) <= bound &&
                 result.find_first_of("\r\n") == std::string::npos,
             "one bounded line");
  return result;
}

std::string CardLesson::edited(std::string_view text) const {
  const std::string line = normalized(text);
  // Trimming follows the cut, so leading spaces count towards the bound: "  abc" with a bound of 4
  // is cut to "  ab" and ends as "ab".
  std::string result(text::trimmedWhere(line, &isWhiteSpaceNotNewline));
  VELTO_POST(text::characterCount(result) <= static_cast<std::size_t>(std::max<std::int64_t>(maxLine, 0)),
             "one bounded line");
  return result;
}

}  // namespace velto
