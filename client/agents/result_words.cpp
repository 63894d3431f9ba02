/*
 * Turns the server's codes and dates into short phrases for a person. Codes are looked up in fixed
 * tables, and each kind has its own fallback for a code its table lacks. Dates are formatted by
 * LocalizedDate, with day as the shared building block of due and youSaid. Nothing here keeps
 * state, but youSaid reads the current locale and time zone while day and due take them from the
 * caller.
 */
#include "client/agents/result_words.h"

#include <array>
#include <chrono>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/localized_date.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using WordTable = std::array<std::pair<std::string_view, std::string_view>, 7>;

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kDid{{
    {"archived", "Archived"},
    {"labelled", "Labelled"},
    {"unsubscribed", "Unsubscribed"},
    {"handed_off", "Handed off"},
    {"kept", "Kept"},
}};

constexpr WordTable kAnswers{{
    {"not_useful", "Not useful"},
    {"should_have_shown", "Should've shown me"},
    {"done", "Done"},
    {"matters_a_lot", "Matters a lot"},
    {"a_bit", "A bit"},
    {"not_to_me", "Not to me"},
    {"not_now", "Not now"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kReasons{{
    {"dont_know_them", "don't know them"},
    {"not_urgent", "not urgent"},
    {"already_handled", "already handled"},
    {"other", "other"},
}};

// Stands in when no action was sent or it is blank.
constexpr std::string_view kFiled = "Filed";
constexpr std::string_view kEllipsis = "\u2026";

// Compares keys exactly and in order. The returned view points into the constant tables, so it
// stays valid after the call.
template <typename Table>
std::optional<std::string_view> lookUp(const Table& table, std::string_view raw) {
  for (const auto& [key, words] : table) {
    if (key == raw) return words;
  }
  return std::nullopt;
}

std::string spacedUnderscores(std::string_view raw) {
  std::string out(raw);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out;
}

}  // namespace

std::string ResultWords::did(std::optional<std::string_view> raw) {
  const std::string_view trimmed = raw ? text::trimmed(*raw) : std::string_view();
  std::string words;
  if (trimmed.empty()) {
    words = kFiled;
  } else if (const auto known = lookUp(kDid, trimmed)) {
    words = *known;
  } else {
    // An unknown action is made readable from its code: "sent_to_team" becomes "Sent to team". The
    // spaced copy needs a name because the view taken from it below must not outlive it.
    const std::string spaced = spacedUnderscores(trimmed);
    const std::string_view first = text::prefixCharacters(spaced, 1);
    // The first character may take several bytes, so the rest starts at its byte size and not at
    // 1.
    words = text::uppercased(first) + spaced.substr(first.size());
  }
  VELTO_POST(!words.empty(), "words");
  return words;
}

std::string ResultWords::answer(std::string_view raw) {
  VELTO_PRE(!raw.empty(), "an answer");
  // An unknown answer is shown exactly as sent, underscores included, unlike in did and reason.
  std::string words(lookUp(kAnswers, raw).value_or(raw));
  VELTO_POST(!words.empty(), "words");
  return words;
}

std::string ResultWords::reason(std::string_view raw) {
  VELTO_PRE(!raw.empty(), "a reason");
  const auto known = lookUp(kReasons, raw);
  // An unknown code only has its underscores replaced, and its first letter stays as it is because
  // youSaid sets a reason mid-sentence, after a colon.
  std::string words = known ? std::string(*known) : spacedUnderscores(raw);
  VELTO_POST(!words.empty(), "words");
  return words;
}

std::optional<std::string> ResultWords::clipped(JSONValueRef value) {
  auto words = reading::trimmedText(value, 2000);
  if (!words) return std::nullopt;
  // Longer text is cut to 299 characters to leave room for the ellipsis: 350 characters become 299
  // and the sign, 300 in all. Text of exactly 300 is left whole.
  if (!reading::hasCharacters(*words, 1, 300)) {
    *words = reading::cut(std::move(*words), 299) + std::string(kEllipsis);
  }
  VELTO_POST(text::characterCount(*words) <= 300, "at most 300 characters");
  return words;
}

std::string ResultWords::day(Date date, std::string_view locale, std::string_view timeZone) {
  std::string words = LocalizedDate::format(date, "MMMd", locale, timeZone);
  VELTO_POST(!words.empty(), "a day");
  return words;
}

std::string ResultWords::due(Date date, Date now, std::string_view locale,
                             std::string_view timeZone) {
  const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(date - now).count();
  const std::string when =
      seconds >= -86400 && seconds <= 518400
          ? LocalizedDate::format(date, "EEEjmm", locale, timeZone)
          : day(date, locale, timeZone) + ", " + LocalizedDate::format(date, "jmm", locale, timeZone);
  std::string words = "Due " + when;
  VELTO_POST(words.starts_with("Due ") && words.size() > 4, "a deadline");
  return words;
}

std::string ResultWords::youSaid(std::string_view answer, const std::optional<std::string>& reason,
                                 std::optional<Date> at) {
  VELTO_PRE(!answer.empty(), "an answer");
  std::string words = "You said " + std::string(answer);
  // The reason and the day are independent, so either can be missing: "You said Done: other, " is
  // followed by the day when both are given.
  if (reason) words += ": " + *reason;
  if (at) {
    words += ", " + day(*at, LocalizedDate::currentLocale(), LocalizedDate::currentTimeZone());
  }
  VELTO_POST(words.starts_with("You said "), "the person's answer");
  return words;
}

}  // namespace velto
