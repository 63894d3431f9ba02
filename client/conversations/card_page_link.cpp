/*
 * Filters a card's page links when they arrive and resolves them when they are opened. readList()
 * keeps entries whose url passes allowedURL(), and page() later joins a site path to the server's
 * origin or returns an outside address unchanged. page() checks the url again, because a link can
 * also come from the constructor or a stored form without passing allowedURL().
 */
#include "client/conversations/card_page_link.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/site_path.h"
#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "client/core/web_link.h"
#include "contract/check.h"

namespace velto {

CardPageLink::CardPageLink(std::string id, std::string label, std::string url)
    : id(std::move(id)), label(std::move(label)), url(std::move(url)) {
  VELTO_PRE(!this->id.empty() && !this->label.empty(),
            "a link has an id and words");
  VELTO_PRE(text::characterCount(this->url) <= maximumURL &&
                ((this->url.starts_with("/") && !this->url.starts_with("//")) ||
                 this->url.starts_with("https://") ||
                 this->url.starts_with("http://")),
            "a link is a path on Velto's site or an http(s) address");
}

bool CardPageLink::allowedURL(std::string_view url) {
  if (text::characterCount(url) > maximumURL)
    return false;
  return isSitePath(url) || linkParts(url).has_value();
}

std::vector<CardPageLink> CardPageLink::readList(JSONValueRef json) {
  std::vector<CardPageLink> links;
  // The limit counts items before they are checked, so one unusable item among the first four
  // leaves at most three links, and a fifth is not looked at.
  for (const JSONValue &item :
       reading::items(json, static_cast<std::int64_t>(maximumLinks))) {
    if (!reading::isFilledObject(item))
      continue;
    auto id = reading::displayText(item["id"], maximumID);
    if (!id)
      continue;
    auto label = reading::displayText(item["label"], maximumLabel);
    if (!label)
      continue;
    const std::optional<std::string_view> url = item["url"].string();
    if (!url || !allowedURL(*url))
      continue;
    // Duplicates are looked for last, so an entry dropped for its label or url does not block a
    // later one with the same id.
    bool seen = false;
    for (const CardPageLink &link : links)
      seen = seen || link.id == *id;
    if (seen)
      continue;
    links.emplace_back(std::move(*id), std::move(*label), std::string(*url));
  }
  VELTO_POST(links.size() <= maximumLinks, "a bounded list of links");
  return links;
}

std::optional<std::string> CardPageLink::page(std::string_view origin) const {
  if (url.starts_with("/")) {
    if (!isSitePath(url))
      return std::nullopt;
    const auto base = linkParts(origin, links::webAnyCase);
    const auto path = URLParts::split(url);
    if (!base || !path)
      return std::nullopt;
    // Only scheme, host and port come from the origin. With an origin whose path is /app, the url
    // /cards?x=1 opens /cards?x=1, not /app/cards?x=1.
    URLParts resolved;
    resolved.scheme = base->scheme;
    resolved.host = base->host;
    resolved.port = base->port;
    resolved.path = path->path;
    resolved.query = path->query;
    resolved.fragment = path->fragment;
    return resolved.text();
  }
  if (!linkParts(url, links::httpsAnyCase))
    return std::nullopt;
  return url;
}

} // namespace velto
