/*
 * Decides whether a text may be opened as a link. linkParts splits it and tests the parts against
 * the rule; webLink uses that verdict but returns the text as it came.
 */
#include "client/core/web_link.h"

#include "client/core/text.h"

namespace velto {

std::optional<URLParts> linkParts(std::string_view text, const LinkRule& rule) {
  auto parts = URLParts::split(text);
  if (!parts || !parts->scheme) return std::nullopt;
  if (!rule.queryOrFragment && (parts->query || parts->fragment)) return std::nullopt;
  const std::string scheme = rule.anyLetterCase ? text::lowercased(*parts->scheme) : *parts->scheme;
  if (scheme == "https" || (rule.http && scheme == "http")) {
    if (!parts->host || parts->host->empty()) return std::nullopt;
    return parts;
  }
  // An app link names something after its scheme.
  if (rule.appSchemes && (scheme == "velto" || scheme == "velto-debug") &&
      text.size() > scheme.size() + 1) {
    // The bare "velto:" has 6 characters, not more than 5 + 1, so it is refused; "velto:x" passes.
    return parts;
  }
  return std::nullopt;
}

std::optional<std::string> webLink(std::optional<std::string_view> text, const LinkRule& rule) {
  if (!text || !linkParts(*text, rule)) return std::nullopt;
  return std::string(*text);
}

}  // namespace velto
