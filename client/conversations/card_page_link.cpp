#include "client/conversations/card_page_link.h"

#include <utility>

#include "client/core/site_path.h"
#include "client/core/text.h"
#include "client/keys/web_address.h"
#include "contract/check.h"

namespace velto {
namespace {

std::string lowercasedASCII(std::string_view text) {
  std::string out(text);
  for (char &c : out) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::string> textUpTo(JSONValueRef json, std::size_t maximum) {
  auto value = JSONValue::readText(json);
  if (value && text::characterCount(*value) > maximum)
    return std::nullopt;
  return value;
}

} // namespace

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
  return isSitePath(url) || url.starts_with("https://");
}

std::vector<CardPageLink> CardPageLink::readList(JSONValueRef json) {
  std::vector<CardPageLink> links;
  const JSONValue::Array *items = json.array();
  if (items == nullptr)
    return links;
  const std::size_t looked = std::min(items->size(), maximumLinks);
  for (std::size_t i = 0; i < looked; ++i) {
    const JSONValue &item = (*items)[i];
    const JSONValue::Object *object = item.object();
    if (object == nullptr || object->size() == 0)
      continue;
    auto id = textUpTo(item["id"], maximumID);
    if (!id)
      continue;
    auto label = textUpTo(item["label"], maximumLabel);
    if (!label)
      continue;
    const std::optional<std::string_view> url = item["url"].string();
    if (!url || !allowedURL(*url))
      continue;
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
    const auto base = WebAddress::parse(origin);
    const auto path = WebAddress::parse(url);
    if (!base || !path || !base->scheme || !base->host || base->host->empty()) {
      return std::nullopt;
    }
    const std::string scheme = lowercasedASCII(*base->scheme);
    if (scheme != "https" && scheme != "http")
      return std::nullopt;
    WebAddress resolved;
    resolved.scheme = base->scheme;
    resolved.host = base->host;
    resolved.port = base->port;
    resolved.path = path->path;
    resolved.query = path->query;
    resolved.fragment = path->fragment;
    return resolved.text();
  }
  const auto address = WebAddress::parse(url);
  if (!address || !address->scheme ||
      lowercasedASCII(*address->scheme) != "https" || !address->host ||
      address->host->empty()) {
    return std::nullopt;
  }
  return url;
}

} // namespace velto
