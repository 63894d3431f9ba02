// CardPage: reading a page of cards.
#include "client/conversations/card_page.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/home/desktop_api.h"
#include "contract/check.h"

namespace velto {

CardPage CardPage::make(std::vector<Card> cards, std::optional<std::int64_t> waiting,
                        std::optional<std::int64_t> waitingOnYou,
                        std::optional<std::string> next) {
  VELTO_PRE((!waiting || *waiting >= 0) && (!waitingOnYou || *waitingOnYou >= 0),
            "counts are not negative");
  CardPage page;
  // The waiting cards must be counted before the vector is moved into the page, or the count would
  // run over a moved-from vector.
  page.waiting = waiting.value_or(static_cast<std::int64_t>(
      std::count_if(cards.begin(), cards.end(), [](const Card& card) { return card.waiting(); })));
  page.cards = std::move(cards);
  page.waitingOnYou = waitingOnYou;
  page.next = std::move(next);
  return page;
}

CardPage CardPage::read(JSONValueRef answer, Date now) {
  std::vector<Card> cards;
  std::set<std::string, std::less<>> seen;
  for (const JSONValue& item : reading::items(answer["cards"])) {
    auto card = Card::read(item, now);
    // An unreadable card never reaches the set, so it does not claim an id; of two readable cards
    // with one id the earlier stays, which keeps the server's order.
    if (card && seen.insert(card->id).second) cards.push_back(std::move(*card));
  }
  const JSONValueRef counts = answer["counts"];
  std::optional<std::int64_t> waiting;
  if (const JSONValueRef count = counts["waiting"]; count && !count.isNull()) {
    // A present but unreadable count becomes 0, and so does -3. An absent or null count leaves
    // `waiting` empty instead, which makes make() count the cards: two waiting cards then give 2.
    waiting = std::max<std::int64_t>(JSONValue::readInt(count).value_or(0), 0);
    VELTO_POST(*waiting >= 0, "a count");
  }
  const auto waitingOnYou = DesktopAPI::waitingOnYou(counts);
  VELTO_PRE(!waitingOnYou || *waitingOnYou >= 0, "counts are not negative");
  return make(std::move(cards), waiting, waitingOnYou, JSONValue::readText(answer["next"]));
}

}  // namespace velto
