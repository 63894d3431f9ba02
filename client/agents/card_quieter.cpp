/*
 * Recognises a card that offers to make notices quieter, keeps the answers it allows, and words
 * the outcome of each.
 */
#include "client/agents/card_quieter.h"

#include "client/agents/internal/agent_reading.h"
#include "contract/check.h"

namespace velto {

std::string_view outcome(QuieterAnswer answer) {
  return answer == QuieterAnswer::quieter ? "Made quieter: mentions only" : "Kept";
}

std::optional<CardQuieter> CardQuieter::read(JSONValueRef card) {
  // The title is required but not kept, so two offers with different titles and the same answers
  // compare equal.
  if (!agents_internal::isOfferOf(card, "quieter_offer") ||
      !JSONValue::readText(card["title"])) {
    return std::nullopt;
  }
  CardQuieter offer{agents_internal::offeredCases<QuieterAnswer>(card)};
  if (offer.answers.empty()) return std::nullopt;
  return offer;
}

}  // namespace velto
