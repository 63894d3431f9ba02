#include "client/agents/card_quieter.h"

#include <algorithm>
#include <string>

#include "client/agents/internal/run_json.h"
#include "contract/check.h"

namespace velto {

std::string_view outcome(QuieterAnswer answer) {
  return answer == QuieterAnswer::quieter ? "Made quieter: mentions only" : "Kept";
}

std::optional<CardQuieter> CardQuieter::read(JSONValueRef card) {
  if (!agents_internal::isOfferOf(card, "quieter_offer") ||
      !JSONValue::readText(card["title"])) {
    return std::nullopt;
  }
  const std::vector<std::string> offered = agents_internal::offeredAnswers(card);
  CardQuieter offer;
  for (const QuieterAnswer answer : allCases<QuieterAnswer>()) {
    if (std::find(offered.begin(), offered.end(), rawValue(answer)) != offered.end()) {
      offer.answers.push_back(answer);
    }
  }
  if (offer.answers.empty()) return std::nullopt;
  VELTO_POST(!offer.answers.empty(), "an offer with an answer");
  return offer;
}

}  // namespace velto
