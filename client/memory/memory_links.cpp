/*
 * Refuses absent or overlong link text by character count, then leaves the decision to the shared
 * webLink rule.
 */
#include "client/memory/memory_links.h"

#include "client/core/text.h"
#include "client/core/web_link.h"

namespace velto {

std::optional<std::string> MemoryLinks::web(std::optional<std::string_view> text) {
  if (!text || text::characterCount(*text) > 4000) return std::nullopt;
  return webLink(text, links::webAnyCase);
}

}  // namespace velto
