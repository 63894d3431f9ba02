/*
 * Accepts an address exactly when linkParts can split it under links::webAnyCase.
 */
#include "client/keys/entered_address.h"

#include "client/core/web_link.h"

namespace velto {

bool isEnteredServerAddress(std::string_view text) {
  return linkParts(text, links::webAnyCase).has_value();
}

}  // namespace velto
