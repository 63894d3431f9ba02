// CardPageLink: a page a card points to, either a path on the server's own site
// or an outside https address, with its label; page() turns it into the full
// address the host opens.
//
// Not for a card's permission links (CardGap::Link) nor its offers.
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_PAGE_LINK_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_PAGE_LINK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One page link of a card, identified by `id`; compared field by field. A plain
// value.
struct CardPageLink {
  std::string id; // the link's id within its card; 1 to 40 characters when read
  std::string label; // the words shown; 1 to 200 characters when read
  std::string url; // a site path or an outside address; at most 2000 characters

  static constexpr std::size_t maximumLinks = 4;
  static constexpr std::size_t maximumID = 40;
  static constexpr std::size_t maximumLabel = 200;
  static constexpr std::size_t maximumURL = 2000;

  // Stores the arguments as they come. Preconditions, reported and changing
  // nothing: "a link has an id and words" and "a link is a path on Velto's site
  // or an http(s) address".
  // An empty link; what a stored form is decoded into.
  CardPageLink() = default;

  CardPageLink(std::string id, std::string label, std::string url);

  // Whether `url` may be kept as a card's page link: at most 2000 characters
  // and either a path on the server's own site (isSitePath: one "/", never "//"
  // or "/\") or an address beginning with "https://". Plain "http://" addresses
  // are refused: the host would open them outside the app without transport
  // security. Pure.
  [[nodiscard]] static bool allowedURL(std::string_view url);

  // The links of a card's "links": among the first 4 items of an array, the
  // objects with an id (number or trimmed string, at most 40 characters), a
  // label (at most 200) and an allowed url (as sent, not trimmed), the first of
  // each id only. Never throws.
  [[nodiscard]] static std::vector<CardPageLink> readList(JSONValueRef json);

  // The full address to open: a site path put on `origin` (the server the card
  // came from, an http or https address); an outside address as it stands when
  // its scheme, in any letter case, is "https". None otherwise. Pure.
  [[nodiscard]] std::optional<std::string> page(std::string_view origin) const;

  friend bool operator==(const CardPageLink &, const CardPageLink &) = default;
};

VELTO_STORED_FIELDS(CardPageLink, id, label, url)

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CARD_PAGE_LINK_H_
