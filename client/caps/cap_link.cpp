/*
 * Judges a link solely by whether `linkParts` yields parts for it; `openable` filters through
 * `opens`, keeping one rule.
 */
#include "client/caps/cap_link.h"

#include <utility>

#include "client/core/web_link.h"

namespace velto {

bool CapLink::opens(std::string_view text) {
  return linkParts(text, links::httpsOrApp).has_value();
}

std::optional<std::string> CapLink::openable(std::optional<std::string> text) {
  if (!text || !opens(*text)) return std::nullopt;
  return text;
}

}  // namespace velto
