#include "client/memory/memory_links.h"

#include "client/core/text.h"
#include "client/memory/internal/url_reference.h"

namespace velto {

std::optional<std::string> MemoryLinks::web(std::optional<std::string_view> text) {
  if (!text || text::characterCount(*text) > 4000) return std::nullopt;
  const auto parts = memory_internal::readURLReference(*text);
  if (!parts || !parts->scheme || !parts->host || parts->host->empty()) return std::nullopt;
  const std::string scheme = text::lowercased(*parts->scheme);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  return std::string(*text);
}

}  // namespace velto
