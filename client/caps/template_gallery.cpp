/*
 * Reads library answers into cards, offers and gallery pages, leaving out what does not read
 * instead of refusing the whole. Offers and gallery lists both rest on TemplateCard::read, so a
 * change to what makes a card reaches them all. An offer adds a start link to a card; a gallery
 * reads two lists, removes ids already seen, and only then settles its total.
 */
#include "client/caps/template_gallery.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/caps/cap_link.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

std::vector<TemplateCard> cardList(JSONValueRef value) {
  std::vector<TemplateCard> cards;
  for (const JSONValue& item : reading::items(value, TemplateCard::maxCardsRead)) {
    if (auto card = TemplateCard::read(item)) cards.push_back(std::move(*card));
  }
  return cards;
}

// The cards whose id was not seen before, the first of each id kept.
std::vector<TemplateCard> unseen(std::vector<TemplateCard> cards, std::set<std::string>& seen) {
  std::vector<TemplateCard> kept;
  for (TemplateCard& card : cards) {
    if (seen.insert(card.id).second) kept.push_back(std::move(card));
  }
  return kept;
}

}  // namespace

std::vector<std::string> jsonStrings(std::span<const JSONValue> items) {
  std::vector<std::string> out;
  for (const JSONValue& item : items) {
    // Decides which kinds count before readText makes text of them: 2 passes and gives "2", while
    // 2.5 and true stop here.
    if (!item.string() && !item.intValue()) continue;
    if (auto text = JSONValue::readText(item)) out.push_back(std::move(*text));
  }
  return out;
}

std::optional<TemplateCard> TemplateCard::read(JSONValueRef json) {
  const auto* object = json.object();
  if (object == nullptr || object->empty()) return std::nullopt;
  auto id = JSONValue::readText(json["id"]);
  if (!id) return std::nullopt;
  auto title = JSONValue::readText(json["title"]);
  if (!title) return std::nullopt;
  TemplateCard card;
  card.id = std::move(*id);
  card.title = std::move(*title);
  card.pitch = JSONValue::readText(json["pitch"]);
  card.category = JSONValue::readText(json["category"]);
  card.ready = reading::flag(json["ready"]);
  card.keys = reading::displayTexts(json["keys"], TemplateCard::maxTextsRead);
  card.needs = reading::displayTexts(json["needs"], TemplateCard::maxTextsRead);
  card.previewURL = CapLink::openable(JSONValue::readText(json["previewUrl"]));
  return card;
}

std::optional<TemplateOffer> TemplateOffer::read(JSONValueRef json) {
  auto card = TemplateCard::read(json);
  if (!card) return std::nullopt;
  auto start = CapLink::openable(JSONValue::readText(json["startUrl"]));
  // A preview link that cannot be opened only leaves its field empty, but without a start link the
  // whole offer is dropped.
  if (!start) return std::nullopt;
  return TemplateOffer{std::move(*card), std::move(*start)};
}

TemplateGallery TemplateGallery::read(JSONValueRef answer) {
  TemplateGallery gallery;
  if (answer.object() == nullptr) return gallery;
  gallery.query = JSONValue::readText(answer["q"]).value_or("");
  gallery.category = JSONValue::readText(answer["category"]);
  gallery.categories = reading::displayTexts(answer["categories"], TemplateCard::maxTextsRead);
  // One set serves both lists, and `ready` is filtered first so that it keeps a shared template:
  // ready [a, b] and connect [b, c] become [a, b] and [c].
  std::set<std::string> seen;
  gallery.ready = unseen(cardList(answer["ready"]), seen);
  gallery.connect = unseen(cardList(answer["connect"]), seen);
  // Counted after the repeats are gone, since `more` compares this same sum with the total.
  const auto shown = static_cast<std::int64_t>(gallery.ready.size() + gallery.connect.size());
  // Raises a total that is missing or too low: with 3 cards shown, a "total" of 1 becomes 3 and
  // `more` is false, while 40 stays 40 and `more` is true.
  gallery.total = std::max(reading::countOrDigits(answer["total"]), shown);
  gallery.all = reading::flag(answer["all"]);
  VELTO_POST(shown <= gallery.total, "at most every match shown");
  return gallery;
}

TemplateMadeWith::TemplateMadeWith(std::string service, std::vector<TemplateCard> cards,
                                   std::vector<TemplateOffer> offers)
    : service(std::move(service)), cards(std::move(cards)), offers(std::move(offers)) {
  // Tests the members, as the parameters of the same names have been moved from. An empty list of
  // cards passes; a single card that is not ready breaks the precondition.
  VELTO_PRE(!this->service.empty() &&
                std::all_of(this->cards.begin(), this->cards.end(),
                            [](const TemplateCard& card) { return card.ready; }),
            "a service, and ready cards");
}

}  // namespace velto
