// DesktopAPI: the waiting cards of the home, answering one, and the count of what waits.
#include <set>
#include <string>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/home/desktop_api.h"
#include "client/home/home_reading.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

// Lists the waiting cards with a total, and sends the answer to one of them. `waiting` asks for a
// page, keeps each readable card that still waits once, and raises the server's count, read by
// waitingOnYou, to at least the number of cards listed. `answer` checks its arguments first and
// sends only the parts it was given.
constexpr double kTimeout = 30;
constexpr std::string_view kListTool = "velto_card_list";
constexpr std::string_view kAnswerTool = "velto_card_answer";
constexpr std::int64_t kMostWaiting = 1'000'000;

// A count of what waits: a whole number (reading::whole) of at most kMostWaiting; none for
// anything else.
std::optional<std::int64_t> countOf(JSONValueRef value) {
  const auto count = reading::whole(value);
  // A count that is too large is dropped, not cut down to the limit: 1,000,000 passes and
  // 1,000,001 gives none.
  if (!count || *count > kMostWaiting) return std::nullopt;
  return count;
}

}  // namespace

std::optional<std::int64_t> DesktopAPI::waitingOnYou(JSONValueRef counts) {
  if (counts.object() == nullptr) return std::nullopt;
  std::optional<std::int64_t> count;
  // The key is chosen by whether it holds an integer, before the range is checked. With
  // "waitingOnYou" at 2,000,000 and "needsYou" at 3 the result is none, not 3.
  if (counts["waitingOnYou"].intValue()) {
    count = countOf(counts["waitingOnYou"]);
  } else if (counts["needsYou"].intValue()) {
    count = countOf(counts["needsYou"]);
  }
  VELTO_POST(!count || (*count >= 0 && *count <= kMostWaiting), "a count, or none");
  return count;
}

WaitingCards DesktopAPI::waiting(std::int64_t limit) const {
  if (!VELTO_PRE(limit >= 1 && limit <= 100, "a page of 1 to 100")) throw UnexpectedFailure();
  const JSONValue answer = tools.call<JSONValue>(
      Tool(std::string(kListTool)),
      JSONValue(JSONValue::Object{{"state", "waiting"}, {"needsInput", true}, {"limit", limit}}),
      kTimeout);
  // An answer without the array is an error, so it cannot be mistaken for an empty list of cards.
  if (answer["cards"].array() == nullptr) throw VeltoError::unreadable(kListTool);
  std::vector<DesktopCard> cards;
  std::set<std::string, std::less<>> seen;
  for (const JSONValue& item : reading::items(answer["cards"], home_reading::kListBound)) {
    auto card = DesktopCard::read(item);
    // The tool was asked for waiting cards, yet each card is tested again here; one that does not
    // wait is left out of both the list and the listed count.
    if (card && card->waits() && seen.insert(card->id).second) cards.push_back(std::move(*card));
  }
  const auto listed = static_cast<std::int64_t>(cards.size());
  // The page may be shorter than what waits, and the count may be missing or behind. With 5 cards
  // listed, a count of 12 gives 12, while a count of 3 or none gives 5.
  const std::int64_t total = std::max(listed, waitingOnYou(answer["counts"]).value_or(0));
  if (!VELTO_POST(total >= listed, "the count covers every card listed")) {
    throw UnexpectedFailure();
  }
  return WaitingCards::make(std::move(cards), total);
}

JSONValue DesktopAPI::answer(std::string_view card, std::optional<std::string_view> option,
                             std::optional<std::string_view> text, bool hold) const {
  // Without an option the text must hold more than blanks; with an option the text may be blank or
  // absent.
  if (!VELTO_PRE(reading::hasCharacters(card, 1, 200) && card.find(' ') == std::string_view::npos,
                 "a card is named by its id") ||
      !VELTO_PRE(!option || reading::hasCharacters(*option, 1, 40),
                 "an option is named by its id, up to 40 characters") ||
      !VELTO_PRE(option || !text::trimmed(text.value_or("")).empty(), "an option or words")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object input{{"cardId", card}};
  if (option) input.insertOrAssign("option", *option);
  // Sent as given: trimming served only the check above.
  if (text) input.insertOrAssign("text", *text);
  if (hold) input.insertOrAssign("hold", true);
  return tools.call<JSONValue>(Tool(std::string(kAnswerTool)), JSONValue(std::move(input)),
                               kTimeout);
}

}  // namespace velto
