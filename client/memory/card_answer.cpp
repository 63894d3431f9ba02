/*
 * Answers questions about a who answer's card from its optional parts, checking each level before
 * reading the next, so a missing part gives false or none.
 */
#include "client/memory/card_answer.h"

#include <algorithm>

namespace velto {

bool CardAnswer::isSelf() const { return viewKey == selfViewKey; }

bool CardAnswer::writtenByVelto() const {
  if (!card || !card->version || !card->version->harness) return false;
  const std::string& harness = *card->version->harness;
  return std::find(veltoHarnesses.begin(), veltoHarnesses.end(), harness) != veltoHarnesses.end();
}

std::optional<std::string> CardAnswer::body() const {
  if (!card || !card->version) return std::nullopt;
  return card->version->body;
}

std::optional<std::string> CardAnswer::handle() const {
  if (!viewKey || !card || !card->version || !card->version->version) return std::nullopt;
  // View key "card:self" with version 3 gives "v/card:self@3".
  return "v/" + *viewKey + "@" + std::to_string(*card->version->version);
}

}  // namespace velto
