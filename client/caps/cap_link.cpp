#include "client/caps/cap_link.h"

#include <utility>

#include "client/core/text.h"
#include "client/core/url_parts.h"

namespace velto {

bool CapLink::opens(std::string_view text) {
  const auto parts = URLParts::split(text);
  if (!parts || !parts->scheme) return false;
  const std::string scheme = text::lowercased(*parts->scheme);
  if (scheme == "https") return parts->host && !parts->host->empty();
  return scheme == "velto" || scheme == "velto-debug";
}

std::optional<std::string> CapLink::openable(std::optional<std::string> text) {
  if (!text || !opens(*text)) return std::nullopt;
  return text;
}

}  // namespace velto
